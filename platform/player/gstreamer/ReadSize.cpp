#include "ReadSize.h"

namespace {

// Seconds of the richest radio streams, and a hundredth of what a read grew to before.
constexpr guint LargestRead = 64 * 1024;

GstPadProbeReturn onBuffer(GstPad *pad, GstPadProbeInfo *, gpointer)
{
    // After each read: the source may just have doubled the next one.
    GstElement *source = GST_PAD_PARENT(pad);
    guint blocksize = 0;
    g_object_get(source, "blocksize", &blocksize, nullptr);
    if (blocksize > LargestRead)
        g_object_set(source, "blocksize", LargestRead, nullptr);
    return GST_PAD_PROBE_OK;
}

} // namespace

void limitReadSizeOf(GstElement *source)
{
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(source), "blocksize"))
        return;
    if (GstPad *pad = gst_element_get_static_pad(source, "src")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, nullptr, nullptr);
        gst_object_unref(pad);
    }
}
