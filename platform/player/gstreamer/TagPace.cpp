/*
 * Thins out the tag events leaving an icydemux through a probe on each source pad it adds. The
 * probe sees both tags and buffers: a tag passes, is dropped or is held, and a held one goes out
 * just ahead of a later buffer. The state is kept per pad, under its mutex.
 */
#include "TagPace.h"

#include <mutex>
#include <utility>

namespace {

// A new title shows for at least this long before the next one replaces it.
constexpr gint64 Pace = 250 * G_TIME_SPAN_MILLISECOND;

struct TagPace
{
    std::mutex mutex;
    // What went on last, and the newest tags held back since.
    GstTagList *sent = nullptr;
    gint64 sentAt = 0;
    GstTagList *held = nullptr;
    // Set while this pacing itself pushes the held tags, which then pass.
    bool pushing = false;

    ~TagPace()
    {
        if (sent)
            gst_tag_list_unref(sent);
        if (held)
            gst_tag_list_unref(held);
    }
};

// Takes over the caller's reference to tags and releases the one the slot had.
void replace(GstTagList *&slot, GstTagList *tags)
{
    if (slot)
        gst_tag_list_unref(slot);
    slot = tags;
}

GstPadProbeReturn onData(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    auto &pace = *static_cast<TagPace *>(data);
    const gint64 now = g_get_monotonic_time();
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_TAG)
            return GST_PAD_PROBE_OK;
        GstTagList *tags = nullptr;
        // The list still belongs to the event, so keeping it takes a reference of its own.
        gst_event_parse_tag(event, &tags);
        std::lock_guard lock(pace.mutex);
        if (pace.pushing)
            return GST_PAD_PROBE_OK;
        if (pace.held ? gst_tag_list_is_equal(tags, pace.held)
                      : pace.sent && gst_tag_list_is_equal(tags, pace.sent))
            return GST_PAD_PROBE_DROP;
        // With A sent at 1000 ms, B at 1100 and C at 1200 are held, C replacing B; the first
        // buffer from 1250 on sends C.
        if (!pace.held && now - pace.sentAt >= Pace) {
            replace(pace.sent, gst_tag_list_ref(tags));
            pace.sentAt = now;
            return GST_PAD_PROBE_OK;
        }
        replace(pace.held, gst_tag_list_ref(tags));
        return GST_PAD_PROBE_DROP;
    }
    GstTagList *due = nullptr;
    {
        std::lock_guard lock(pace.mutex);
        if (!pace.held || now - pace.sentAt < Pace)
            return GST_PAD_PROBE_OK;
        // The held reference moves to due and then into the new event; sent takes a second one.
        due = std::exchange(pace.held, nullptr);
        replace(pace.sent, gst_tag_list_ref(due));
        pace.sentAt = now;
        // The push below runs this probe again on the same pad, so the mutex, which is not
        // recursive, must be free by then.
        pace.pushing = true;
    }
    // Ahead of the buffer, on the streaming thread that is pushing it.
    gst_pad_push_event(pad, gst_event_new_tag(due));
    std::lock_guard lock(pace.mutex);
    pace.pushing = false;
    return GST_PAD_PROBE_OK;
}

void onPadAdded(GstElement *, GstPad *pad, gpointer)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    gst_pad_add_probe(pad,
                      GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                      GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      onData, new TagPace,
                      [](gpointer data) { delete static_cast<TagPace *>(data); });
}

} // namespace

void paceTagsOf(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    if (!factory || g_strcmp0(GST_OBJECT_NAME(factory), "icydemux") != 0)
        return;
    g_signal_connect(element, "pad-added", G_CALLBACK(onPadAdded), nullptr);
}
