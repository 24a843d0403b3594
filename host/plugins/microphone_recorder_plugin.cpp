#include "host/plugins/microphone_recorder_plugin.h"

#include "host/plugins/wav_writer.h"
#include "platform/errors.h"
#include "providers/audio_log.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <chrono>

namespace {
// Always 16-bit PCM: WAV is uncompressed.
QAudioFormat recordingFormat(const RecordingSettings &settings) {
    QAudioFormat format;
    format.setSampleRate(settings.sampleRate);
    format.setChannelCount(settings.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

bool isOpen(const QAudioSource &source) {
    return source.error() == QAudio::NoError && source.state() != QAudio::StoppedState;
}
} // namespace

// When the recorded input goes away, the sound server moves the recording to another input (the
// output's monitor, another microphone) and Qt 6.4 neither reports an error nor announces the
// changed device list, so the recording would go on from a device the user did not choose. The
// device list itself is kept up to date, so it is looked at while recording.
MicrophoneRecorder::MicrophoneRecorder() {
    m_deviceWatch.setInterval(std::chrono::milliseconds(250));
    connect(&m_deviceWatch, &QTimer::timeout, this, &MicrophoneRecorder::checkDeviceStillThere);
}

MicrophoneRecorder::~MicrophoneRecorder() {
    release();
}

// Linux neither prompts for the microphone nor keeps a decision about it: the microphone may be
// used exactly when the system has a default input device. The answer comes from the device list
// the sound server keeps, so asking never opens the microphone nor waits for it.
QCoro::Task<bool> MicrophoneRecorder::hasPermission() {
    co_return m_source != nullptr || !QMediaDevices::defaultAudioInput().isNull();
}

// QAudioSource hands over the device's samples untouched: no gain control, echo cancellation or
// noise suppression is applied.
QCoro::Task<> MicrophoneRecorder::start(const QString &path, const RecordingSettings &settings) {
    if (m_released)
        throw PlatformError(QStringLiteral("The microphone recorder has been released"));
    if (m_source) {
        qCWarning(lcAudio).noquote() << u"A new recording replaces the one going to"
                                     << m_writer->path() << u"which is completed first";
        finishRecording();
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        throw PlatformError(QStringLiteral("No microphone is available"));
    const QAudioFormat format = recordingFormat(settings);
    if (!device.isFormatSupported(format))
        throw PlatformError(device.description()
                            + QStringLiteral(" cannot record %1 Hz, %2 channels, 16-bit")
                                  .arg(settings.sampleRate)
                                  .arg(settings.channels));

    auto writer = std::make_unique<WavWriter>(path, settings.sampleRate, settings.channels);
    auto source = std::make_unique<QAudioSource>(device, format);
    source->start(writer.get());
    if (!isOpen(*source)) {
        // The file was created for this recording only and holds nothing yet.
        source.reset();
        writer.reset();
        QFile::remove(path);
        throw PlatformError(u"Cannot open " + device.description() + u" for recording");
    }
    // Both queued: the source is in the middle of handing over samples, or of changing state,
    // when these arrive, and ending the recording destroys it.
    connect(source.get(), &QAudioSource::stateChanged, this,
            &MicrophoneRecorder::onSourceStateChanged, Qt::QueuedConnection);
    connect(writer.get(), &WavWriter::writeFailed, this, &MicrophoneRecorder::onWriteFailed,
            Qt::QueuedConnection);
    m_writer = std::move(writer);
    m_source = std::move(source);
    m_device = device;
    m_deviceWatch.start();
    co_return;
}

QCoro::Task<std::optional<QString>> MicrophoneRecorder::stop() {
    if (!m_source)
        co_return std::nullopt;
    co_return finishRecording();
}

void MicrophoneRecorder::release() {
    m_released = true;
    if (!m_source)
        return;
    try {
        finishRecording();
    } catch (const std::exception &error) {
        qCWarning(lcAudio).noquote()
            << u"Completing the recording on release failed:" << errorText(error);
    }
}

// An interruption by the system pauses the recording: what arrived stays in the file, which is
// valid at every moment, and stop() completes it as usual. An input that fails for good ends it.
void MicrophoneRecorder::onSourceStateChanged(QAudio::State state) {
    if (state == QAudio::SuspendedState)
        qCInfo(lcAudio) << "The system suspended the microphone input; the recording pauses";
    else if (state == QAudio::StoppedState && m_source && sender() == m_source.get()
             && m_source->error() != QAudio::NoError)
        endAfterFailure(m_device.description() + QStringLiteral(" stopped delivering sound"));
}

void MicrophoneRecorder::onWriteFailed(const QString &reason) {
    // A recording that was stopped or replaced meanwhile has nothing left to end.
    if (!m_writer || sender() != m_writer.get())
        return;
    endAfterFailure(reason);
}

void MicrophoneRecorder::checkDeviceStillThere() {
    if (m_source && !QMediaDevices::audioInputs().contains(m_device))
        endAfterFailure(m_device.description() + QStringLiteral(" was disconnected"));
}

void MicrophoneRecorder::endAfterFailure(const QString &reason) {
    qCWarning(lcAudio).noquote() << u"The recording to" << m_writer->path()
                                 << u"ends with what was written:" << reason;
    try {
        finishRecording();
    } catch (const std::exception &error) {
        qCWarning(lcAudio).noquote() << u"Completing the recording failed:" << errorText(error);
    }
    emit failed(reason);
}

std::optional<QString> MicrophoneRecorder::finishRecording() {
    const std::unique_ptr<WavWriter> writer = std::move(m_writer);
    const std::unique_ptr<QAudioSource> source = std::move(m_source);
    m_deviceWatch.stop();
    source->disconnect(this);
    source->stop();
    writer->finish();
    return writer->path();
}

void MicrophoneRecorderPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<Recorder>([] { return std::make_shared<MicrophoneRecorder>(); });
}
