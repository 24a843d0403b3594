// Cold start of the application to its first rendered home frame, and its idle resident memory,
// each next to an empty Qt Quick window started the same way in the same run.
//   bench_startup [runs]   (5 by default; uses the current QT_QPA_PLATFORM)
// The same binary serves as the child: "bench_startup --child empty|home" shows its window,
// prints "frame" at the first rendered frame, and after a second of idling "rss <kB>".
#include "app/entry.h"
#include "host/register_generated_plugins.h"
#include "platform/plugin_registry.h"
#include "services/api_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The service probes of the home screen go to a closed local port, never to the real services.
const QString unreachable = u"http://127.0.0.1:9"_s;
constexpr int idleMillis = 1000;

qint64 residentKilobytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

int runChild(int argc, char **argv, bool home) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(u"Orvalin"_s);
    QApplication::setApplicationName(u"Orvalin"_s);
    QQuickView view;
    view.resize(420, 820);
    if (home) {
        ApiService::sttBaseUrl = unreachable;
        ApiService::ttsBaseUrl = unreachable;
        Orvalin::main(view);
        RegisterGeneratedPlugins(PluginRegistry::instance());
    } else {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(u"qrc:/bench/Empty.qml"_s));
    }
    QTextStream out(stdout);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &application,
        [&out] {
            out << "frame" << Qt::endl;
            QTimer::singleShot(idleMillis, [&out] {
                out << "rss " << residentKilobytes() << Qt::endl;
                QCoreApplication::quit();
            });
        },
        Qt::SingleShotConnection);
    view.show();
    return QApplication::exec();
}

struct Sample {
    double startMillis;
    qint64 rssKilobytes;
};

Sample measure(const QString &kind, const QString &home) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, kind});
    Sample sample{-1, -1};
    while (child.waitForReadyRead(30000) || child.canReadLine()) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "frame")
                sample.startMillis = clock.nsecsElapsed() / 1e6;
            else if (line.startsWith("rss "))
                sample.rssKilobytes = line.mid(4).toLongLong();
        }
        if (sample.rssKilobytes >= 0)
            break;
    }
    child.waitForFinished(10000);
    if (sample.startMillis < 0 || sample.rssKilobytes < 0)
        qFatal("The %s window did not start", qPrintable(kind));
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, qstrcmp(argv[2], "home") == 0);

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    // A fresh home whose stored service addresses are the closed local port as well.
    QTemporaryDir home;
    QDir(home.path()).mkpath(u".config/Orvalin"_s);
    QFile config(home.path() + u"/.config/Orvalin/Orvalin.conf"_s);
    if (!config.open(QIODevice::WriteOnly))
        qFatal("Cannot write the benchmark's settings");
    config.write("[General]\nsttUrl=" + unreachable.toUtf8() + "\nttsUrl=" + unreachable.toUtf8()
                 + "\n");
    config.close();

    std::vector<double> emptyStart, homeStart, emptyRss, homeRss;
    measure(u"empty"_s, home.path()); // warms the file cache for both
    measure(u"home"_s, home.path());
    for (int run = 0; run < runs; ++run) {
        const Sample empty = measure(u"empty"_s, home.path());
        const Sample full = measure(u"home"_s, home.path());
        emptyStart.push_back(empty.startMillis);
        homeStart.push_back(full.startMillis);
        emptyRss.push_back(double(empty.rssKilobytes));
        homeRss.push_back(double(full.rssKilobytes));
    }

    QTextStream out(stdout);
    const double e = median(emptyStart), h = median(homeStart);
    const double er = median(emptyRss), hr = median(homeRss);
    out << "first frame: empty window " << qRound(e) << " ms, home screen " << qRound(h)
        << " ms, ratio " << QString::number(h / e, 'f', 2) << Qt::endl;
    out << "idle RSS:    empty window " << qRound(er / 1024) << " MB, home screen "
        << qRound(hr / 1024) << " MB, ratio " << QString::number(hr / er, 'f', 2) << Qt::endl;
    return 0;
}
