#include "IcyFraming.h"

#include <mutex>
#include <string>

namespace {

// The sound between two blocks as the demuxer is told it. Streams with this much or more
// pass unchanged; a few kilobytes let the type finders name the sound at their first look.
constexpr gint Interval = 4096;

struct IcyFraming
{
    std::mutex mutex;
    bool active = false;
    // The stream as it comes: its interval, where it is in it, the block being read and the
    // last complete one.
    gint interval = 0;
    gint untilBlock = 0;
    gsize blockLeft = 0;
    bool inBlock = false;
    std::string block;
    std::string last;
    bool changed = false;
    // The stream as the demuxer gets it: the bytes not yet passed on, the sound until the
    // next block, and whether any was passed on yet.
    std::string out;
    gint outUntilBlock = Interval;
    bool started = false;
    // Set while this framing hands over held bytes itself, which then pass.
    bool handing = false;

    void reset(gint metaInterval)
    {
        active = metaInterval > 0 && metaInterval < Interval;
        interval = metaInterval;
        untilBlock = metaInterval;
        blockLeft = 0;
        inBlock = false;
        block.clear();
        last.clear();
        changed = false;
        out.clear();
        outUntilBlock = Interval;
        started = false;
    }

    void sound(const char *data, gsize size)
    {
        while (size > 0) {
            const gsize piece = MIN(size, gsize(outUntilBlock));
            out.append(data, piece);
            data += piece;
            size -= piece;
            outUntilBlock -= gint(piece);
            if (outUntilBlock == 0) {
                // The newest text once, then empty blocks until it changes.
                out.push_back(char(changed ? last.size() / 16 : 0));
                if (changed)
                    out.append(last);
                changed = false;
                outUntilBlock = Interval;
            }
        }
    }

    void read(const char *data, gsize size)
    {
        while (size > 0) {
            if (untilBlock > 0) {
                const gsize piece = MIN(size, gsize(untilBlock));
                sound(data, piece);
                data += piece;
                size -= piece;
                untilBlock -= gint(piece);
            } else if (inBlock) {
                const gsize piece = MIN(size, blockLeft);
                block.append(data, piece);
                data += piece;
                size -= piece;
                blockLeft -= piece;
                if (blockLeft == 0) {
                    if (block != last) {
                        last.swap(block);
                        changed = true;
                    }
                    block.clear();
                    inBlock = false;
                    untilBlock = interval;
                }
            } else {
                // The length of the block in units of 16 bytes; none means no change.
                blockLeft = gsize(guint8(*data)) * 16;
                ++data;
                --size;
                inBlock = blockLeft > 0;
                if (!inBlock)
                    untilBlock = interval;
            }
        }
    }

    GstBuffer *take()
    {
        GstBuffer *buffer = gst_buffer_new_memdup(out.data(), out.size());
        out.clear();
        started = true;
        return buffer;
    }
};

// The caps with the interval the demuxer is to count with.
GstEvent *withInterval(GstEvent *event, gint interval)
{
    GstCaps *caps = nullptr;
    gst_event_parse_caps(event, &caps);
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
                framing.reset(interval);
                if (framing.active) {
                    info->data = withInterval(event, Interval);
                    gst_event_unref(event);
                }
                return GST_PAD_PROBE_OK;
            }
            case GST_EVENT_TAG:
                return GST_PAD_PROBE_OK;
            default:
                // The sound before the end of the stream, or before a new segment, goes first.
                const bool serialized =
                    guint(GST_EVENT_TYPE(event)) & guint(GST_EVENT_TYPE_SERIALIZED);
                if (!framing.active || !serialized || framing.out.empty())
                    return GST_PAD_PROBE_OK;
                held = framing.take();
                framing.handing = true;
            }
        }
        gst_pad_chain(pad, held);
        std::lock_guard lock(framing.mutex);
        framing.handing = false;
        return GST_PAD_PROBE_OK;
    }

    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    std::lock_guard lock(framing.mutex);
    if (!framing.active || framing.handing)
        return GST_PAD_PROBE_OK;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_PAD_PROBE_DROP;
    framing.read(reinterpret_cast<const char *>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
    // Nothing until the type finders can have their look; then whatever came, at once.
    if (framing.out.empty() || (!framing.started && framing.out.size() < gsize(Interval)))
        return GST_PAD_PROBE_DROP;
    GstBuffer *framed = framing.take();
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
