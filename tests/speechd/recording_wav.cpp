#include "recording_wav.h"

#include "gst_handles/gst_handles.h"

#include <QTemporaryFile>
#include <gst/gst.h>
#include <memory>
#include <sndfile.h>

using namespace GstHandles;

bool convertAudio(const QString &input, const QString &output, const QString &encoding) {
    gst_init(nullptr, nullptr);
    const QByteArray description =
        "filesrc name=source ! decodebin ! audioconvert ! audioresample ! " + encoding.toUtf8()
        + " ! filesink name=sink";
    GError *error = nullptr;
    Element pipeline{gst_parse_launch(description.constData(), &error)};
    if (error) {
        g_error_free(error);
        return false;
    }
    Element source{gst_bin_get_by_name(GST_BIN(pipeline.get()), "source")};
    Element sink{gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink")};
    g_object_set(source.get(), "location", input.toUtf8().constData(), nullptr);
    g_object_set(sink.get(), "location", output.toUtf8().constData(), nullptr);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    Bus bus{gst_element_get_bus(pipeline.get())};
    Message message{gst_bus_timed_pop_filtered(
        bus.get(), GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))};
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
}

namespace {

bool convert(const QString &input, const QString &output) {
    return convertAudio(input, output,
                        QStringLiteral("audio/x-raw,format=S16LE,rate=44100,channels=2 ! wavenc"));
}

// Wraps 16 kHz mono 16-bit samples without a header in a WAV file, with libsndfile.
bool wrapRaw(const QString &input, const QString &output) {
    SF_INFO rawInfo{};
    rawInfo.samplerate = 16000;
    rawInfo.channels = 1;
    rawInfo.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
    SNDFILE *raw = sf_open(input.toUtf8().constData(), SFM_READ, &rawInfo);
    if (!raw)
        return false;
    SF_INFO wavInfo = rawInfo;
    wavInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *wav = sf_open(output.toUtf8().constData(), SFM_WRITE, &wavInfo);
    bool ok = wav != nullptr;
    short samples[4096];
    sf_count_t count = 0;
    // With one channel, items and frames are the same number. 10000 samples pass as 4096, 4096 and
    // 1808, then a read of 0 ends the loop; a short write ends it with false.
    while (ok && (count = sf_read_short(raw, samples, 4096)) > 0)
        ok = sf_write_short(wav, samples, count) == count;
    sf_close(raw);
    if (wav)
        sf_close(wav);
    return ok;
}

} // namespace

bool writeAsRecording(const QString &input, const QString &output) {
    if (!input.endsWith(QLatin1String(".raw")))
        return convert(input, output);
    // Has to outlive the second conversion, which reads it by name; its destructor removes the
    // file.
    QTemporaryFile wrapped;
    return wrapped.open() && wrapRaw(input, wrapped.fileName())
           && convert(wrapped.fileName(), output);
}
