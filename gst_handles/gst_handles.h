#pragma once

#include <gst/gst.h>
#include <memory>

// Owners of GStreamer's reference-counted objects, for pipelines built and torn down in one
// function.
namespace GstHandles {

struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct SampleUnref {
    void operator()(GstSample *sample) const { gst_sample_unref(sample); }
};
struct MessageUnref {
    void operator()(GstMessage *message) const { gst_message_unref(message); }
};

using Element = std::unique_ptr<GstElement, ObjectUnref>;
using Bus = std::unique_ptr<GstBus, ObjectUnref>;
using Sample = std::unique_ptr<GstSample, SampleUnref>;
using Message = std::unique_ptr<GstMessage, MessageUnref>;

// Stops the pipeline on every way out, so that its threads end before it is freed.
struct StoppedOnExit {
    GstElement *pipeline;
    ~StoppedOnExit() { gst_element_set_state(pipeline, GST_STATE_NULL); }
};

} // namespace GstHandles
