#pragma once

#include <QAudioSink>
#include <QAudioSource>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class LiveEffect;

// The monitor's work on its own thread: every block the input hands over goes through the
// effect and straight on to the output.
class MonitorLoop : public QObject {
public:
    using FailureReport = std::function<void(const QString &reason)>;

    // The rate the monitor hears and plays at, in mono.
    static constexpr int sampleRate = 48000;

    MonitorLoop(std::shared_ptr<LiveEffect> effect, FailureReport reportFailure);
    ~MonitorLoop() override;

    // Both are called on the loop's thread.
    void open();
    void close();

private:
    void pump();
    void onInputState(QAudio::State state);
    void fail(const QString &reason);

    std::shared_ptr<LiveEffect> m_effect;
    FailureReport m_reportFailure;
    std::unique_ptr<QAudioSource> m_source;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_input = nullptr;
    QIODevice *m_output = nullptr;
    std::vector<float> m_dry;
    std::vector<float> m_wet;
};
