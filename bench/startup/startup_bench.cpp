// Cold start of the application to its first rendered home frame, and its idle resident memory,
// each next to an empty Qt Quick window started the same way in the same run.
//   bench_startup [runs]   (5 by default; uses the current QT_QPA_PLATFORM)
// The same binary serves as the child: "bench_startup --child empty|home" shows its window,
// prints "mark <phase> <ns>" (steady clock) as each phase of its start ends, the last at the
// first frame's swap, and after a second of idling "rss <kB>". The parent prints the phases'
// medians too, so that whatever a change adds to the start shows where it went.
#include "host/application_identity.h"
#include "host/font_configuration.h"
#include "host/main_window.h"
#include "services/api_service.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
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

qint64 steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The phases in the order a start goes through them; each ends at its mark.
// The application makes its frame before its window, beside the OpenGL driver's loading, and the
// empty window the other way round, so that the two share one phase for both.
const QStringList phases = {
    u"process and QApplication"_s, u"window and its content"_s, u"theme known and show"_s,
    u"scene graph set-up"_s,       u"first render"_s,
};

// The application starts as its program does (host/main.cpp); the empty window as plainly as Qt
// Quick allows.
int runChild(int argc, char **argv, bool home) {
    QTextStream out(stdout);
    const auto mark = [&out](const QString &phase, qint64 at = steadyNanoseconds()) {
        out << "mark " << phases.indexOf(phase) << ' ' << at << Qt::endl;
    };
    if (home)
        startLoadingFontConfiguration();
    QApplication application(argc, argv);
    mark(u"process and QApplication"_s);

    std::unique_ptr<QQuickView> view;
    MainWindow *mainWindow = nullptr;
    if (home) {
        setApplicationIdentity();
        ApiService::sttBaseUrl = unreachable;
        ApiService::ttsBaseUrl = unreachable;
        auto window = std::make_unique<MainWindow>();
        window->start();
        mainWindow = window.get();
        view = std::move(window);
    } else {
        view = std::make_unique<QQuickView>();
        view->resize(420, 820);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(u"qrc:/bench/Empty.qml"_s));
    }
    mark(u"window and its content"_s);

    // The render thread's moments, taken there and printed by the main thread, which may have
    // other work queued before it.
    std::atomic<qint64> sceneGraphReady = 0, frameSwapped = 0;
    const auto report = [&out, &mark, &sceneGraphReady, &frameSwapped] {
        mark(u"scene graph set-up"_s, sceneGraphReady);
        mark(u"first render"_s, frameSwapped);
        QTimer::singleShot(idleMillis, [&out] {
            out << "rss " << residentKilobytes() << Qt::endl;
            QCoreApplication::quit();
        });
    };
    QObject::connect(
        view.get(), &QQuickWindow::sceneGraphInitialized, view.get(),
        [&sceneGraphReady] { sceneGraphReady = steadyNanoseconds(); }, Qt::DirectConnection);
    QObject::connect(
        view.get(), &QQuickWindow::frameSwapped, view.get(),
        [&frameSwapped, &application, report] {
            if (frameSwapped == 0) {
                frameSwapped = steadyNanoseconds();
                QMetaObject::invokeMethod(&application, report, Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    // The application's window may wait for its theme before it shows.
    QObject::connect(
        view.get(), &QWindow::visibleChanged, view.get(),
        [&mark] { mark(u"theme known and show"_s); }, Qt::SingleShotConnection);
    if (mainWindow)
        mainWindow->showRestored();
    else
        view->setVisible(true);
    return QApplication::exec();
}

struct Sample {
    qint64 rssKilobytes;
    // Each phase's end, in milliseconds from the child's spawn; the last is the first frame.
    std::map<int, double> phaseEnds;

    double firstFrameMillis() const { return phaseEnds.rbegin()->second; }
};

Sample measure(const QString &kind, const QString &home) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home);
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    const qint64 spawned = steadyNanoseconds();
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, kind});
    Sample sample{-1, {}};
    while (child.waitForReadyRead(30000) || child.canReadLine()) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("mark ")) {
                const QList<QByteArray> fields = line.split(' ');
                sample.phaseEnds[fields[1].toInt()] = (fields[2].toLongLong() - spawned) / 1e6;
            } else if (line.startsWith("rss "))
                sample.rssKilobytes = line.mid(4).toLongLong();
        }
        if (sample.rssKilobytes >= 0)
            break;
    }
    child.waitForFinished(10000);
    if (sample.rssKilobytes < 0 || int(sample.phaseEnds.size()) != phases.size())
        qFatal("The %s window did not start", qPrintable(kind));
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each phase's length in every run, by phase.
using PhaseLengths = std::vector<std::vector<double>>;

void addPhaseLengths(PhaseLengths &lengths, const Sample &sample) {
    lengths.resize(phases.size());
    double previousEnd = 0;
    for (int phase = 0; phase < phases.size(); ++phase) {
        const double end = sample.phaseEnds.at(phase);
        lengths[phase].push_back(end - previousEnd);
        previousEnd = end;
    }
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
    PhaseLengths emptyPhases, homePhases;
    measure(u"empty"_s, home.path()); // warms the file cache for both
    measure(u"home"_s, home.path());
    for (int run = 0; run < runs; ++run) {
        const Sample empty = measure(u"empty"_s, home.path());
        const Sample full = measure(u"home"_s, home.path());
        emptyStart.push_back(empty.firstFrameMillis());
        homeStart.push_back(full.firstFrameMillis());
        emptyRss.push_back(double(empty.rssKilobytes));
        homeRss.push_back(double(full.rssKilobytes));
        addPhaseLengths(emptyPhases, empty);
        addPhaseLengths(homePhases, full);
    }

    QTextStream out(stdout);
    const double e = median(emptyStart), h = median(homeStart);
    const double er = median(emptyRss), hr = median(homeRss);
    out << "first frame: empty window " << qRound(e) << " ms, home screen " << qRound(h)
        << " ms, ratio " << QString::number(h / e, 'f', 2) << Qt::endl;
    // To a tenth of a megabyte and three places: the target sits at the second place, and a
    // change of a few hundred kilobytes is worth seeing.
    out << "idle RSS:    empty window " << QString::number(er / 1024, 'f', 1) << " MB, home screen "
        << QString::number(hr / 1024, 'f', 1) << " MB, ratio " << QString::number(hr / er, 'f', 3)
        << Qt::endl;
    out << "phases (medians):              empty      home" << Qt::endl;
    for (int phase = 0; phase < phases.size(); ++phase)
        out << "  " << phases[phase].leftJustified(24)
            << QString::number(median(emptyPhases[phase]), 'f', 1).rightJustified(9) << " ms"
            << QString::number(median(homePhases[phase]), 'f', 1).rightJustified(7) << " ms"
            << Qt::endl;
    return 0;
}
