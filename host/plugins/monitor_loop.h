#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
class LiveEffect;

// The monitor's sound: the default input through the effect to the default output, both streams
// on the sound server's own thread (PulseAudio's threaded main loop), every 10 ms block handed on
// as soon as it arrives. Qt Multimedia hands the input over in 40 ms blocks and keeps more than
// that for the output, four times the delay a monitor may add.
class MonitorLoop {
public:
    using FailureReport = std::function<void(const QString &reason)>;

    // The rate the monitor hears and plays at, in mono.
    static constexpr int sampleRate = 48000;

    // `reportFailure` is called on the sound server's thread.
    MonitorLoop(std::shared_ptr<LiveEffect> effect, FailureReport reportFailure);
    ~MonitorLoop();
    MonitorLoop(const MonitorLoop &) = delete;
    MonitorLoop &operator=(const MonitorLoop &) = delete;

    // Neither waits for the sound server.
    void open();
    void close();

private:
    static void onContextState(pa_context *context, void *loop);
    static void onStreamState(pa_stream *stream, void *loop);
    static void onInput(pa_stream *stream, std::size_t bytes, void *loop);
    void connectStreams();
    void pump();
    void fail(const QString &reason);

    std::shared_ptr<LiveEffect> m_effect;
    FailureReport m_reportFailure;
    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_input = nullptr;
    pa_stream *m_output = nullptr;
    bool m_failed = false;
    std::vector<float> m_wet;
};
