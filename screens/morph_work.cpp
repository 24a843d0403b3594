/*
 * Runs an effect over a file on a pool thread and reports success, a stop or a std::exception as a
 * MorphOutcome in the future. start() creates a flag shared by the worker and the returned
 * MorphWork, so stop() reaches the effect through progress.cancelled. Progress stays silent until
 * the input's length is known and exceeds the threshold.
 */
#include "screens/morph_work.h"

#include "effects/morph_job.h"

#include <QPromise>
#include <QtConcurrent>
#include <chrono>
#include <mutex>

namespace {

// Shorter inputs are done before a progress bar would tell anything.
constexpr std::chrono::duration<double> progressShownFrom = std::chrono::seconds(3);

void morph(QPromise<MorphOutcome> &promise, const std::shared_ptr<std::atomic_bool> &stopped,
           const QString &inputPath, const QString &effectId, const QString &outputPath) {
    bool reportsProgress = false;
    EffectProgress progress;
    progress.cancelled = [&stopped] {
        return stopped->load();
    };
    // The fraction is cut to whole thousandths: 0.4567 reports 456.
    progress.report = [&](double fraction) {
        if (reportsProgress)
            promise.setProgressValue(int(fraction * MorphWork::progressScale));
    };
    // An input of exactly 3 seconds still reports nothing, as the comparison is strict.
    const auto inputRead = [&](std::chrono::duration<double> length) {
        reportsProgress = length > progressShownFrom;
        if (reportsProgress)
            promise.setProgressRange(0, MorphWork::progressScale);
    };
    try {
        morphFile(inputPath, effectId, outputPath, progress, inputRead);
        promise.addResult(MorphOutcome{true, {}});
    } catch (const EffectCancelled &) {
        promise.addResult(MorphOutcome{});
    } catch (const std::exception &error) {
        promise.addResult(MorphOutcome{false, QString::fromUtf8(error.what())});
    }
}

} // namespace

QThreadPool &MorphWork::threads() {
    static QThreadPool pool;
    static std::once_flag configured;
    // A thread ends as soon as it has nothing to do, so that every morph gets a new one.
    std::call_once(configured, [] { pool.setExpiryTimeout(0); });
    return pool;
}

MorphWork MorphWork::start(const QString &inputPath, const QString &effectId,
                           const QString &outputPath) {
    MorphWork work;
    work.m_stopped = std::make_shared<std::atomic_bool>(false);
    // QtConcurrent keeps its own copies of the arguments, so the flag and paths outlive this call.
    work.m_future =
        QtConcurrent::run(&threads(), morph, work.m_stopped, inputPath, effectId, outputPath);
    return work;
}
