/*
 * Carries sound from the default input through the effect to the default output on PulseAudio's
 * own thread. open() starts that thread and the connection to the server; once the context is
 * ready, the two streams are created, and from then on arriving input drives pump(), which writes
 * the result out. Callbacks run with the main loop's lock held, while open() and close() belong to
 * the owner's thread. A failure on the sound thread is only reported, so the owner has to call
 * close() before open() can start anew.
 */
#include "host/plugins/monitor_loop.h"

#include "effects/live_effect.h"
#include "providers/audio_log.h"

#include <algorithm>
#include <pulse/pulseaudio.h>

namespace {

constexpr pa_sample_spec spec = {PA_SAMPLE_FLOAT32NE, MonitorLoop::sampleRate, 1};
constexpr pa_usec_t inputBlockUs = 10000;
// Enough for the output not to run dry between two input blocks, and no more.
constexpr pa_usec_t outputBufferUs = 20000;
// PulseAudio reads the largest 32-bit value in a buffer attribute as a choice left to the server.
constexpr auto unset = std::uint32_t(-1);

} // namespace

MonitorLoop::MonitorLoop(std::shared_ptr<LiveEffect> effect, FailureReport reportFailure)
    : m_effect(std::move(effect))
    , m_reportFailure(std::move(reportFailure)) {
}

MonitorLoop::~MonitorLoop() {
    close();
}

void MonitorLoop::open() {
    if (m_mainloop)
        return;
    m_failed = false;
    m_mainloop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_mainloop, "voice monitor");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Orvalin voice monitor");
    pa_context_set_state_callback(m_context, &MonitorLoop::onContextState, this);
    pa_threaded_mainloop_lock(m_mainloop);
    const bool connecting =
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0;
    pa_threaded_mainloop_unlock(m_mainloop);
    // The thread starts last, when the state callback is in place, so no change is missed. close()
    // comes before the report, so the receiver finds the loop already closed.
    if (!connecting || pa_threaded_mainloop_start(m_mainloop) < 0) {
        close();
        m_reportFailure(QStringLiteral("The sound server cannot be reached"));
    }
}

void MonitorLoop::close() {
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    for (pa_stream **stream : {&m_input, &m_output}) {
        if (!*stream)
            continue;
        // Callbacks are detached first: disconnecting terminates the stream, which onStreamState()
        // would otherwise report as a failure.
        pa_stream_set_state_callback(*stream, nullptr, nullptr);
        pa_stream_set_read_callback(*stream, nullptr, nullptr);
        pa_stream_disconnect(*stream);
        pa_stream_unref(*stream);
        *stream = nullptr;
    }
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    // The lock has to be given up before stopping: pa_threaded_mainloop_stop waits for the thread
    // to end, and the thread needs the lock for that. As it waits, close() must not run on that
    // thread.
    pa_threaded_mainloop_unlock(m_mainloop);
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
    m_mainloop = nullptr;
}

void MonitorLoop::onContextState(pa_context *context, void *loop) {
    auto *self = static_cast<MonitorLoop *>(loop);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self->connectStreams();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->fail(QStringLiteral("The sound server went away"));
        break;
    default:
        break;
    }
}

void MonitorLoop::connectStreams() {
    m_input = pa_stream_new(m_context, "Voice monitor input", &spec, nullptr);
    m_output = pa_stream_new(m_context, "Voice monitor output", &spec, nullptr);
    pa_stream_set_state_callback(m_input, &MonitorLoop::onStreamState, this);
    pa_stream_set_state_callback(m_output, &MonitorLoop::onStreamState, this);
    pa_stream_set_read_callback(m_input, &MonitorLoop::onInput, this);
    // The last field is the input's fragment size: 10 ms at 48000 Hz is 480 samples, or 1920 bytes
    // of mono float. The output's second field, its target length, comes to 960 samples, or 3840
    // bytes.
    const pa_buffer_attr input = {unset, unset, unset, unset,
                                  std::uint32_t(pa_usec_to_bytes(inputBlockUs, &spec))};
    const pa_buffer_attr output = {unset, std::uint32_t(pa_usec_to_bytes(outputBufferUs, &spec)),
                                   unset, unset, unset};
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_output, nullptr, &output, flags, nullptr, nullptr) < 0
        || pa_stream_connect_record(m_input, nullptr, &input, flags) < 0)
        fail(QStringLiteral("The microphone or the speakers cannot be opened"));
}

void MonitorLoop::onStreamState(pa_stream *stream, void *loop) {
    auto *self = static_cast<MonitorLoop *>(loop);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        self->fail(stream == self->m_input
                       ? QStringLiteral("The microphone stopped delivering sound")
                       : QStringLiteral("The speakers went away"));
}

void MonitorLoop::onInput(pa_stream *, std::size_t, void *loop) {
    static_cast<MonitorLoop *>(loop)->pump();
}

void MonitorLoop::pump() {
    while (pa_stream_readable_size(m_input) > 0) {
        const void *data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(m_input, &data, &bytes) < 0)
            return;
        if (bytes == 0)
            return;
        if (!data) {
            // A gap in the input: nothing to hear.
            pa_stream_drop(m_input);
            continue;
        }
        m_wet.clear();
        m_effect->process({static_cast<const float *>(data), bytes / sizeof(float)}, m_wet);
        // The block behind data is valid only until it is dropped, so the effect has to read it
        // first.
        pa_stream_drop(m_input);
        if (pa_stream_get_state(m_output) != PA_STREAM_READY)
            continue;
        // What the output has no room for is dropped rather than queued, so the delay never grows.
        const std::size_t room = pa_stream_writable_size(m_output) / sizeof(float);
        // With room for 300 samples and 480 processed, the first 300 are played and the last 180
        // are lost.
        const std::size_t count = std::min(room, m_wet.size());
        if (count > 0)
            pa_stream_write(m_output, m_wet.data(), count * sizeof(float), nullptr, 0,
                            PA_SEEK_RELATIVE);
    }
}

void MonitorLoop::fail(const QString &reason) {
    // One lost server can fail the context and both streams; only the first reason since open() is
    // reported.
    if (m_failed)
        return;
    m_failed = true;
    qCWarning(lcAudio).noquote() << u"The voice monitor stops:" << reason;
    m_reportFailure(reason);
}
