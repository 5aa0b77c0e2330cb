// The GStreamer part of the player: one playbin per player, its bus read synchronously on
// GStreamer's own threads. Built as a module of its own and loaded at the first play.
#include "platform/PlaybinModule.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <utility>

namespace {

// What the bus handler needs. The bus may still be inside the handler while the player is
// being destroyed, so the handler and destroy() share this, and destroy() silences it first.
struct Link
{
    std::mutex mutex;
    bool alive = true;
    VelmoraPlaybinListener listener;
    void *context;
    GstElement *pipeline; // not a reference: the link never outlives the bus of the pipeline
    GstElement *source = nullptr; // a reference, taken when playbin makes its source

    void tell(int event, const char *text = nullptr)
    {
        std::lock_guard lock(mutex);
        if (alive)
            listener(context, event, text);
    }
};

// The source can tell whether the stream has a length: a file on a web server has one, a
// radio stream has none, so its end means the server closed it.
bool sourceKnowsLength(Link &link)
{
    GstElement *source = nullptr;
    {
        std::lock_guard lock(link.mutex);
        if (link.source)
            source = GST_ELEMENT(gst_object_ref(link.source));
    }
    if (!source)
        return false;
    gint64 bytes = -1;
    const bool known = gst_element_query_duration(source, GST_FORMAT_BYTES, &bytes) && bytes > 0;
    gst_object_unref(source);
    return known;
}

void tellTag(Link &link, GstMessage *message, const char *tag, int event)
{
    GstTagList *tags = nullptr;
    gst_message_parse_tag(message, &tags);
    gchar *text = nullptr;
    if (gst_tag_list_get_string(tags, tag, &text))
        link.tell(event, text);
    g_free(text);
    gst_tag_list_unref(tags);
}

GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data)
{
    const auto &link = *static_cast<std::shared_ptr<Link> *>(data);
    int event = -1;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        // Only the pipeline's own message means the whole pipeline prerolled.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(link->pipeline))
            event = VelmoraPlaybinPrerolled;
        break;
    case GST_MESSAGE_ERROR:
        event = VelmoraPlaybinError;
        break;
    case GST_MESSAGE_EOS:
        event = sourceKnowsLength(*link) ? VelmoraPlaybinEnded : VelmoraPlaybinCutOff;
        break;
    case GST_MESSAGE_TAG:
        // Every element on the way may repeat the tags; telling them once per change is the
        // listener's part.
        tellTag(*link, message, GST_TAG_TITLE, VelmoraPlaybinTitle);
        tellTag(*link, message, GST_TAG_ORGANIZATION, VelmoraPlaybinOrganization);
        break;
    default:
        break;
    }
    if (event >= 0)
        link->tell(event);
    // Nobody reads the bus asynchronously: passing messages on would only pile them up.
    return GST_BUS_DROP;
}

void freeLink(gpointer data)
{
    delete static_cast<std::shared_ptr<Link> *>(data);
}

void freeLinkClosure(gpointer data, GClosure *)
{
    freeLink(data);
}

bool hasProperty(GstElement *element, const char *name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// playbin made the element that reads the stream. The HTTP source waits 15 s for data by
// default and then retries on its own; a radio that falls silent should rather be noticed
// within 10 s and reconnected by the player, which tells the user meanwhile. The wait is a
// little shorter than that, so that with the error's way to the player a server that takes
// the connection and never answers, too, fails within 10 s.
void onSourceSetup(GstElement *, GstElement *source, gpointer data)
{
    const auto &link = *static_cast<std::shared_ptr<Link> *>(data);
    if (hasProperty(source, "timeout"))
        g_object_set(source, "timeout", guint(9), nullptr);
    if (hasProperty(source, "retries"))
        g_object_set(source, "retries", gint(0), nullptr);
    std::lock_guard lock(link->mutex);
    if (link->source)
        gst_object_unref(link->source);
    link->source = GST_ELEMENT(gst_object_ref(source));
}

bool initialised()
{
    static const bool ok = gst_init_check(nullptr, nullptr, nullptr);
    return ok;
}

} // namespace

struct VelmoraPlaybin
{
    GstElement *pipeline;
    GstBus *bus;
    std::shared_ptr<Link> link;
};

namespace {

VelmoraPlaybin *create(const char *uri, const char *audioSink, VelmoraPlaybinListener listener,
                       void *context)
{
    if (!initialised() || !gst_uri_is_valid(uri))
        return nullptr;
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline)
        return nullptr;
    GstElement *sink = gst_parse_bin_from_description(audioSink, TRUE, nullptr);
    if (!sink) {
        gst_object_unref(pipeline);
        return nullptr;
    }
    // A radio plays sound only: audio and software volume, no video window, no subtitles.
    constexpr guint audioFlag = 1u << 1;
    constexpr guint softVolumeFlag = 1u << 4;
    g_object_set(pipeline, "uri", uri, "audio-sink", sink, "flags", audioFlag | softVolumeFlag,
                 nullptr);

    auto *playbin =
        new VelmoraPlaybin{pipeline, gst_element_get_bus(pipeline), std::make_shared<Link>()};
    playbin->link->listener = listener;
    playbin->link->context = context;
    playbin->link->pipeline = pipeline;
    gst_bus_set_sync_handler(playbin->bus, onMessage, new std::shared_ptr<Link>(playbin->link),
                             freeLink);
    g_signal_connect_data(pipeline, "source-setup", G_CALLBACK(onSourceSetup),
                          new std::shared_ptr<Link>(playbin->link), freeLinkClosure,
                          GConnectFlags(0));
    return playbin;
}

void play(VelmoraPlaybin *playbin)
{
    gst_element_set_state(playbin->pipeline, GST_STATE_PLAYING);
}

void pause(VelmoraPlaybin *playbin)
{
    gst_element_set_state(playbin->pipeline, GST_STATE_PAUSED);
}

void setVolume(VelmoraPlaybin *playbin, double volume)
{
    // playbin's volume is the factor on the samples. A slider that moved that factor
    // evenly would do all its work in its first quarter; the cubic scale of the desktop's
    // own mixers makes equal steps sound about equally loud.
    const double clamped = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    g_object_set(playbin->pipeline, "volume", clamped * clamped * clamped, nullptr);
}

void destroy(VelmoraPlaybin *playbin)
{
    {
        std::lock_guard lock(playbin->link->mutex);
        playbin->link->alive = false;
    }
    gst_element_set_state(playbin->pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(playbin->bus, nullptr, nullptr, nullptr);
    gst_object_unref(playbin->bus);
    gst_object_unref(playbin->pipeline);
    {
        std::lock_guard lock(playbin->link->mutex);
        if (playbin->link->source)
            gst_object_unref(std::exchange(playbin->link->source, nullptr));
    }
    delete playbin;
}

const VelmoraPlaybinApi api = {create, play, pause, setVolume, destroy};

} // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraPlaybinApi *velmora_playbin_api(void)
{
    return &api;
}
