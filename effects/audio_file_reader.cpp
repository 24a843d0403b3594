#include "effects/audio_file_reader.h"

#include "effects/sndfile_reader.h"
#include "gst_handles/gst_handles.h"

#include <QFile>
#include <chrono>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using namespace GstHandles;

// Without a resampler the file's own rate is kept; interleaved F32LE lets takeSample copy buffers
// as floats, and sync=false delivers them as fast as they decode instead of at playback speed.
constexpr const char *pipelineDescription =
    "filesrc name=source ! decodebin ! audioconvert"
    " ! audio/x-raw,format=F32LE,layout=interleaved ! appsink name=sink sync=false";

constexpr GstClockTime pollInterval = 50 * GST_MSECOND;
// Decoding a local file never pauses this long; some damaged files stall the pipeline without
// an error.
constexpr std::chrono::seconds stallLimit{10};

const std::runtime_error unreadable("The file could not be read as audio");

bool isMidi(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == "MThd";
}

bool busReportsError(GstBus *bus) {
    while (Message message{gst_bus_pop(bus)}) {
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
            return true;
    }
    return false;
}

// Appends the sample's samples, taking the rate and channels from its caps the first time.
void takeSample(GstSample *sample, PcmAudio &audio, bool &formatKnown) {
    if (!formatKnown) {
        const GstStructure *caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(caps, "rate", &audio.sampleRate);
        gst_structure_get_int(caps, "channels", &audio.channels);
        formatKnown = true;
    }
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const auto *samples = reinterpret_cast<const float *>(map.data);
    // map.size is in bytes: 4096 bytes add 1024 floats, all channels counted together.
    audio.samples.insert(audio.samples.end(), samples, samples + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
}

// Anything the sound file library does not know, AAC among them, goes through GStreamer's
// decoders, which take longer to set up and hand the sound over in small pieces.
PcmAudio decodeWithGStreamer(const QString &path, const EffectProgress &progress) {
    static std::once_flag initialized;
    std::call_once(initialized, [] { gst_init(nullptr, nullptr); });

    GError *parseError = nullptr;
    Element pipeline{gst_parse_launch(pipelineDescription, &parseError)};
    if (parseError) {
        g_error_free(parseError);
        throw std::runtime_error("The audio decoders are missing");
    }
    Element source{gst_bin_get_by_name(GST_BIN(pipeline.get()), "source")};
    Element sinkElement{gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink")};
    g_object_set(source.get(), "location", QFile::encodeName(path).constData(), nullptr);
    auto *sink = GST_APP_SINK(sinkElement.get());
    Bus bus{gst_element_get_bus(pipeline.get())};

    StoppedOnExit stopped{pipeline.get()};
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw unreadable;
    PcmAudio audio;
    bool formatKnown = false;
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    for (;;) {
        progress.step(0.0);
        Sample sample{gst_app_sink_try_pull_sample(sink, pollInterval)};
        if (sample) {
            takeSample(sample.get(), audio, formatKnown);
            lastProgress = Clock::now();
            continue;
        }
        if (busReportsError(bus.get()))
            throw unreadable;
        if (gst_app_sink_is_eos(sink))
            break;
        if (Clock::now() - lastProgress > stallLimit)
            throw unreadable;
    }
    if (!formatKnown || audio.channels < 1 || audio.samples.empty())
        throw std::runtime_error("The file holds no sound");
    if (audio.sampleRate <= 0)
        audio.sampleRate = 44100;
    progress.step(1.0);
    return audio;
}

} // namespace

PcmAudio readAudioFile(const QString &path, const EffectProgress &progress) {
    if (!QFile::exists(path))
        throw std::runtime_error("The file no longer exists");
    if (isMidi(path))
        throw std::runtime_error("A MIDI file holds no recorded voice");
    std::optional<PcmAudio> audio = readWithSndfile(path, progress);
    if (!audio)
        return decodeWithGStreamer(path, progress);
    if (audio->samples.empty())
        throw std::runtime_error("The file holds no sound");
    return std::move(*audio);
}
