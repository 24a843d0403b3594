#include "screens/home_screen.h"

#include "platform/fire_and_log.h"
#include "screens/screen_log.h"
#include "services/api_service.h"

HomeScreen::HomeScreen(QObject *parent)
    : QObject(parent) {
    checkServices();
}

void HomeScreen::checkServices() {
    fireAndLog(runCheck(this), lcScreens, QStringLiteral("Service check"));
}

// Both probes are started before either is awaited, so they run at the same time. The screen
// may be closed while they run; its results are then dropped.
QCoro::Task<> HomeScreen::runCheck(QPointer<HomeScreen> screen) {
    QCoro::Task<bool> stt = ApiService::checkSttHealth();
    QCoro::Task<bool> tts = ApiService::checkTtsHealth();
    const bool sttOnline = co_await std::move(stt);
    const bool ttsOnline = co_await std::move(tts);
    if (!screen)
        co_return;
    screen->m_sttOnline = sttOnline;
    screen->m_ttsOnline = ttsOnline;
    screen->m_checking = false;
    emit screen->changed();
}
