// The history with 100 and with 100,000 entries: time to the History screen's first rows, and a
// prefix search's median and 99th percentile through the application's store next to the same
// query timed by the sqlite3 command-line tool (.timer on) in the same run; then the file's size
// per hour of transcript with word times.
//   bench_history [searches]   (200 by default; needs sqlite3 on PATH)
#include "history/heap_retention.h"
#include "history/history_database.h"
#include "history/history_store.h"
#include "screens/history_screen.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QTextStream out(stdout);

template<class T> T await(QCoro::Task<T> task) {
    std::optional<T> result;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        result.emplace(co_await std::move(task));
        loop.quit();
    };
    auto running = run();
    if (!result)
        loop.exec();
    return std::move(*result);
}

void await(QCoro::Task<> task) {
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = run();
    if (!done)
        loop.exec();
}

// Fills a new history with `count` entries by the command-line tool in one transaction, over
// the schema the application made; the words vary so that a prefix matches a share of them.
void generate(const QString &path, int count) {
    {
        HistoryDatabase database(path);
        database.open();
    }
    const QString statement =
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO entries (kind, created_ms, text, audio_path, audio_length_ms) "
        "SELECT 1 + i %% 3, 1700000000000 + i * 60000, "
        "'meeting number ' || i || ' about word' || (i %% 997) || ' and topic' || (i %% 13) "
        "|| ' with some more words of ordinary speech to make a line', "
        "'/audio/' || i || '.wav', 60000 FROM n;"_s.arg(count)
            .replace(u"%%"_s, u"%"_s);
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {path, statement});
    sqlite.waitForFinished(-1);
    if (sqlite.exitCode() != 0)
        qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(share * double(values.size()))));
}

// Milliseconds from the screen's creation to its first rows, over an opened store.
double firstRows(HistoryStore &store) {
    QElapsedTimer timer;
    timer.start();
    HistoryScreen screen;
    screen.setHistory(&store);
    screen.componentComplete();
    QEventLoop loop;
    QObject::connect(screen.rows(), &QAbstractItemModel::modelReset, &loop, &QEventLoop::quit);
    if (screen.rows()->rowCount() == 0)
        loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The statement the store runs for the search, run by the command-line tool and timed by its own
// timer. Its wall-clock figure is rounded to whole milliseconds, as long as the search itself, so
// its CPU time (user + sys, in microseconds) stands for it: a search of a file in the page cache
// does no waiting.
std::vector<double> cliSearches(const QString &path, const HistoryQuery &query, int runs) {
    const QString match = HistoryDatabase::matchExpression(query.search);
    QString script = u".parameter set :match '%1'\n.parameter set :limit %2\n.timer on\n"_s
                         .arg(QString(match).replace(u"'"_s, u"''"_s))
                         .arg(query.limit);
    for (int run = 0; run < runs; ++run)
        script += HistoryDatabase::pageStatement(query) + u";\n"_s;
    QProcess sqlite;
    sqlite.start(u"sqlite3"_s, {path});
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(-1);
    static const QRegularExpression timer(u"Run Time: real [0-9.]+ user ([0-9.]+) sys ([0-9.]+)"_s);
    std::vector<double> times;
    auto matches = timer.globalMatch(QString::fromUtf8(sqlite.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch next = matches.next();
        times.push_back((next.captured(1).toDouble() + next.captured(2).toDouble()) * 1000);
    }
    if (times.size() != size_t(runs))
        qFatal("sqlite3 timed %zu of %d searches", times.size(), runs);
    return times;
}

// Returns the median time to the first rows.
double measure(const QString &folder, int count, int searches) {
    const QString path = folder + u"/history-%1.sqlite"_s.arg(count);
    generate(path, count);
    HistoryStore store(std::make_unique<HistoryDatabase>(path));
    QElapsedTimer opening;
    opening.start();
    await(store.open());
    const double openMs = double(opening.nsecsElapsed()) / 1e6;

    std::vector<double> screens;
    for (int run = 0; run < 20; ++run)
        screens.push_back(firstRows(store));

    std::vector<double> ours;
    HistoryQuery query;
    query.search = u"word12"_s;
    for (int run = 0; run < searches; ++run) {
        QElapsedTimer timer;
        timer.start();
        const auto rows = await(store.page(query));
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (rows.isEmpty())
            qFatal("the search found nothing");
    }
    const std::vector<double> cli = cliSearches(path, query, searches);
    out << u"%1 entries: opening the file %2 ms; first rows median %3 ms\n"_s.arg(count)
               .arg(openMs, 0, 'f', 1)
               .arg(percentile(screens, 0.5), 0, 'f', 2);
    out << u"  prefix search \"%1\": ours median %2 ms, p99 %3 ms; sqlite3 (CPU) median %4 ms, p99 "
           u"%5 "
           "ms; ratio of medians %6\n"_s.arg(query.search)
               .arg(percentile(ours, 0.5), 0, 'f', 3)
               .arg(percentile(ours, 0.99), 0, 'f', 3)
               .arg(percentile(cli, 0.5), 0, 'f', 3)
               .arg(percentile(cli, 0.99), 0, 'f', 3)
               .arg(percentile(ours, 0.5) / percentile(cli, 0.5), 0, 'f', 2);
    out.flush();
    return percentile(screens, 0.5);
}

// One hour of speech at 150 words a minute, in segments of 12 words, each word timed.
Transcript hourOfSpeech() {
    Transcript transcript;
    const int words = 150 * 60;
    TranscriptSegment segment;
    for (int index = 0; index < words; ++index) {
        const double start = index * 0.4;
        const QString word = u"word%1"_s.arg(index % 2000);
        segment.words.append({start, start + 0.35, word});
        segment.text += (segment.text.isEmpty() ? u""_s : u" "_s) + word;
        if (segment.words.size() == 12 || index == words - 1) {
            segment.start = segment.words.first().start;
            segment.end = segment.words.last().end;
            transcript.text += segment.text + u" "_s;
            transcript.segments.append(segment);
            segment = {};
        }
    }
    return transcript;
}

void sizePerHour(const QString &folder) {
    const QString path = folder + u"/history-hours.sqlite"_s;
    constexpr int hours = 5;
    {
        HistoryStore store(std::make_unique<HistoryDatabase>(path));
        await(store.open());
        const Transcript transcript = hourOfSpeech();
        for (int hour = 0; hour < hours; ++hour)
            await(store.add(HistoryEntry::transcription(u"/audio/hour.wav"_s, u"en"_s,
                                                        u"http://127.0.0.1:7395"_s, transcript,
                                                        std::chrono::hours(1))));
    }
    const double megabytes = double(QFileInfo(path).size()) / 1e6;
    out << u"size: %1 MB per hour of transcript with word times (%2 hours stored)\n"_s
               .arg(megabytes / hours, 0, 'f', 2)
               .arg(hours);
    out.flush();
}
} // namespace

int main(int argc, char **argv) {
    retainFreedHeapForSearches();
    QGuiApplication app(argc, argv);
    const int searches = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    QTemporaryDir folder;
    const double few = measure(folder.path(), 100, searches);
    const double many = measure(folder.path(), 100000, searches);
    out << u"first rows: 100,000 entries take %1x the time of 100\n"_s.arg(many / few, 0, 'f', 2);
    sizePerHour(folder.path());
    return 0;
}
