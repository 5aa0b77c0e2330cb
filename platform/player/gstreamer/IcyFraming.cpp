/*
 * Puts a probe on the sink pad of an icydemux element and passes what arrives there through an
 * IcyReframer. A caps event sets the interval and, if re-framing is on, goes on with its interval
 * replaced. Buffers are then swallowed until enough bytes are held, and one joined buffer takes
 * the place of the latest. Serialized events other than caps and tags push held bytes out ahead of
 * themselves. One mutex guards the framing state.
 */
#include "IcyFraming.h"

#include "IcyReframer.h"

#include <mutex>
#include <string>

namespace {

struct IcyFraming
{
    std::mutex mutex;
    IcyReframer stream;
    // Set while this framing hands over held bytes itself, which then pass.
    bool handing = false;

    GstBuffer *take()
    {
        const std::string bytes = stream.take();
        return gst_buffer_new_memdup(bytes.data(), bytes.size());
    }
};

// The caps with the interval the demuxer is to count with.
GstEvent *withInterval(GstEvent *event, gint interval)
{
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
    // The parsed caps belong to the event, so a copy is changed. The new event takes its own
    // reference to it, and the caller owns the event returned.
    caps = gst_caps_copy(caps);
    gst_caps_set_simple(caps, "metadata-interval", G_TYPE_INT, interval, nullptr);
    GstEvent *replaced = gst_event_new_caps(caps);
    gst_caps_unref(caps);
    return replaced;
}

GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    auto &framing = *static_cast<IcyFraming *>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        GstBuffer *held = nullptr;
        {
            std::lock_guard lock(framing.mutex);
            switch (GST_EVENT_TYPE(event)) {
            case GST_EVENT_CAPS: {
                GstCaps *caps = nullptr;
                gst_event_parse_caps(event, &caps);
                gint interval = 0;
                if (!gst_structure_get_int(gst_caps_get_structure(caps, 0), "metadata-interval",
                                           &interval))
                    interval = 0;
                framing.stream.reset(interval);
                if (framing.stream.active()) {
                    // The probe answers for the event in info->data: putting another in its place
                    // means releasing the old one here.
                    info->data = withInterval(event, IcyReframer::Interval);
                    gst_event_unref(event);
                }
                return GST_PAD_PROBE_OK;
            }
            // Tags are serialized too, but pass ahead of the held bytes without forcing a short
            // buffer out.
            case GST_EVENT_TAG:
                return GST_PAD_PROBE_OK;
            default:
                // The sound before the end of the stream, or before a new segment, goes first.
                const bool serialized =
                    guint(GST_EVENT_TYPE(event)) & guint(GST_EVENT_TYPE_SERIALIZED);
                if (!framing.stream.active() || !serialized || !framing.stream.holds())
                    return GST_PAD_PROBE_OK;
                held = framing.take();
                framing.handing = true;
            }
        }
        // This call runs the probe again on the same thread, which locks the mutex, so the lock is
        // released first. The flag makes the buffer pass instead of being read as raw stream a
        // second time.
        gst_pad_chain(pad, held);
        std::lock_guard lock(framing.mutex);
        framing.handing = false;
        return GST_PAD_PROBE_OK;
    }

    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    std::lock_guard lock(framing.mutex);
    if (!framing.stream.active() || framing.handing)
        return GST_PAD_PROBE_OK;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_DROP;
    framing.stream.read(reinterpret_cast<const char *>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
    // Nothing until the type finders can have their look; then whatever came, at once.
    if (!framing.stream.ready())
        return GST_PAD_PROBE_DROP;
    GstBuffer *framed = framing.take();
    // Only the buffer flags are carried over, not the timestamps.
    gst_buffer_copy_into(framed, buffer, GstBufferCopyFlags(GST_BUFFER_COPY_FLAGS), 0, -1);
    info->data = framed;
    gst_buffer_unref(buffer);
    return GST_PAD_PROBE_OK;
}

} // namespace

void reframeIcyOf(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "icydemux") != 0)
        return;
    if (GstPad *pad = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
            onData, new IcyFraming, [](gpointer data) { delete static_cast<IcyFraming *>(data); });
        gst_object_unref(pad);
    }
}
