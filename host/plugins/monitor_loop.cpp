#include "host/plugins/monitor_loop.h"

#include "effects/live_effect.h"
#include "providers/audio_log.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

QAudioFormat monitorFormat() {
    QAudioFormat format;
    format.setSampleRate(MonitorLoop::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// Small device buffers keep the way from the microphone to the ears short: the input hands over
// every 10 ms, the output holds 40 ms, enough not to run dry between two hand-overs.
constexpr auto inputBuffer = std::chrono::microseconds(10000);
constexpr auto outputBuffer = std::chrono::microseconds(40000);

} // namespace

MonitorLoop::MonitorLoop(std::shared_ptr<LiveEffect> effect, FailureReport reportFailure)
    : m_effect(std::move(effect))
    , m_reportFailure(std::move(reportFailure)) {
}

MonitorLoop::~MonitorLoop() {
    close();
}

void MonitorLoop::open() {
    if (m_source)
        return;
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (input.isNull() || output.isNull()) {
        fail(input.isNull() ? QStringLiteral("No microphone is available")
                            : QStringLiteral("No speakers or headphones are available"));
        return;
    }
    const QAudioFormat format = monitorFormat();
    m_sink = std::make_unique<QAudioSink>(output, format);
    m_sink->setBufferSize(int(format.bytesForDuration(outputBuffer.count())));
    m_output = m_sink->start();
    m_source = std::make_unique<QAudioSource>(input, format);
    m_source->setBufferSize(int(format.bytesForDuration(inputBuffer.count())));
    m_input = m_source->start();
    if (!m_input || !m_output || m_source->error() != QAudio::NoError
        || m_sink->error() != QAudio::NoError) {
        fail(u"Cannot open " + input.description() + u" and " + output.description()
             + u" to monitor the voice");
        return;
    }
    connect(m_input, &QIODevice::readyRead, this, &MonitorLoop::pump);
    connect(m_source.get(), &QAudioSource::stateChanged, this, &MonitorLoop::onInputState);
}

void MonitorLoop::close() {
    if (m_source) {
        m_source->disconnect(this);
        m_source->stop();
    }
    if (m_sink)
        m_sink->stop();
    m_source.reset();
    m_sink.reset();
    m_input = nullptr;
    m_output = nullptr;
}

void MonitorLoop::pump() {
    if (!m_input)
        return;
    const QByteArray bytes = m_input->readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const std::size_t count = std::size_t(bytes.size()) / sizeof(qint16);
    m_dry.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_dry[i] = float(samples[i]) / 32768.0f;
    m_wet.clear();
    m_effect->process(m_dry, m_wet);

    QByteArray out(qsizetype(m_wet.size() * sizeof(qint16)), Qt::Uninitialized);
    auto *outSamples = reinterpret_cast<qint16 *>(out.data());
    for (std::size_t i = 0; i < m_wet.size(); ++i)
        outSamples[i] =
            qint16(std::lrint(std::clamp(m_wet[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    // What the output has no room for is dropped rather than queued, so the delay never grows.
    m_output->write(out);
}

void MonitorLoop::onInputState(QAudio::State state) {
    if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
        fail(QStringLiteral("The microphone stopped delivering sound"));
}

void MonitorLoop::fail(const QString &reason) {
    qCWarning(lcAudio).noquote() << u"The voice monitor stops:" << reason;
    close();
    m_reportFailure(reason);
}
