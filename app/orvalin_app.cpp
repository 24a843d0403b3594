/*
 * Creates the settings, audio and history objects on first request and passes messages and action
 * offers on as signals. Each getter keeps its object in a member and makes this root its parent,
 * so later calls return the same one. Failures of a recording and notices from the history are fed
 * into showMessage(), the same path other callers use.
 */
#include "app/orvalin_app.h"

#include "history/history_log.h"
#include "history/history_store.h"
#include "platform/fire_and_log.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMessages, "orvalin.messages")
} // namespace

OrvalinApp::OrvalinApp(QObject *parent)
    : QObject(parent) {
}

OrvalinApp::~OrvalinApp() {
    // Runs before the QObject base class deletes the children, so the provider is still alive. If
    // audio was not requested, none is created just to be disposed of.
    if (m_audio)
        m_audio->dispose();
}

SettingsProvider *OrvalinApp::settings() {
    if (!m_settings) {
        m_settings = new SettingsProvider(this);
        m_settings->init();
    }
    return m_settings;
}

AudioProvider *OrvalinApp::audio() {
    if (!m_audio) {
        m_audio = new AudioProvider(this);
        // The recording belongs to the whole application, so its failure is told whichever
        // screen is shown.
        connect(m_audio, &AudioProvider::recordingFailed, this, [this](const QString &reason) {
            showMessage(QStringLiteral("Recording stopped: ") + reason);
        });
    }
    return m_audio;
}

HistoryStore *OrvalinApp::history() {
    if (!m_history) {
        m_history = new HistoryStore(this);
        // Connected before open() is called, so a notice raised while opening is shown as well.
        connect(m_history, &HistoryStore::notice, this, &OrvalinApp::showMessage);
        fireAndLog(m_history->open(), lcHistory, QStringLiteral("Opening the history"));
    }
    return m_history;
}

void OrvalinApp::showMessage(const QString &text) {
    // Whole, however much of it the message bar has room for.
    qCInfo(lcMessages).noquote() << "Message:" << text;
    emit messageRequested(text);
}

int OrvalinApp::offerAction(const QString &text, const QString &actionText) {
    qCInfo(lcMessages).noquote() << "Message:" << text << "with" << actionText;
    // Numbers start at 1, so 0 can stand for no offer. The signal carries the number before the
    // caller has received it.
    const int offer = ++m_lastOffer;
    emit actionOffered(text, actionText, offer);
    return offer;
}

void OrvalinApp::withdrawOffer(int offer) {
    emit offerWithdrawn(offer);
}
