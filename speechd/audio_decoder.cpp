#include "audio_decoder.h"

#include "gst_handles/gst_handles.h"

#include <chrono>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <memory>
#include <utility>

namespace AudioDecoder {
namespace {

using namespace GstHandles;

// A few buffers of room in the sink make decoding wait for recognition instead of racing ahead.
// Audio sampled below the floor is refused before resampling: a file of a few kilobytes at 1 Hz
// would otherwise become days of 16 kHz audio and hold a worker for as long.
constexpr const char *pipelineDescription =
    "filesrc name=source ! decodebin ! audio/x-raw,rate=[8000,2147483647] ! audioconvert"
    " ! audioresample ! audio/x-raw,format=S16LE,rate=16000,channels=1"
    " ! appsink name=sink sync=false max-buffers=8";

constexpr GstClockTime pollInterval = 50 * GST_MSECOND;
// Some damaged files stall the pipeline with neither an error nor an end (seen with a demuxer
// failing inside decodebin). Decoding a local file never pauses this long, so a silence this
// long ends the decoding as a failure instead of holding the worker for good.
constexpr std::chrono::seconds stallLimit{10};

bool busReportsError(GstBus *bus) {
    while (Message message{gst_bus_pop(bus)}) {
        if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR)
            return true;
    }
    return false;
}

bool consumeSample(GstSample *sample, const SampleSink &consume) {
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return true;
    const bool goOn = consume(
        {reinterpret_cast<const std::int16_t *>(map.data), map.size / sizeof(std::int16_t)});
    gst_buffer_unmap(buffer, &map);
    return goOn;
}

} // namespace

void initialize() {
    gst_init(nullptr, nullptr);
}

Result decodeForSpeech(const std::string &path, const SampleSink &consume,
                       const DurationSink &duration) {
    GError *parseError = nullptr;
    Element pipeline{gst_parse_launch(pipelineDescription, &parseError)};
    if (parseError) {
        g_error_free(parseError);
        return Result::undecodable;
    }
    Element source{gst_bin_get_by_name(GST_BIN(pipeline.get()), "source")};
    Element sinkElement{gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink")};
    g_object_set(source.get(), "location", path.c_str(), nullptr);
    auto *sink = GST_APP_SINK(sinkElement.get());
    Bus bus{gst_element_get_bus(pipeline.get())};

    StoppedOnExit stopped{pipeline.get()};
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return Result::undecodable;
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    bool first = true;
    for (;;) {
        Sample sample{gst_app_sink_try_pull_sample(sink, pollInterval)};
        if (sample) {
            gint64 nanoseconds = 0;
            if (std::exchange(first, false) && duration
                && gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &nanoseconds)
                && nanoseconds > 0)
                duration(double(nanoseconds) / GST_SECOND);
            if (!consumeSample(sample.get(), consume))
                return Result::stopped;
            lastProgress = Clock::now();
            continue;
        }
        if (busReportsError(bus.get()))
            return Result::undecodable;
        if (gst_app_sink_is_eos(sink))
            return Result::decoded;
        if (Clock::now() - lastProgress > stallLimit)
            return Result::undecodable;
    }
}

} // namespace AudioDecoder
