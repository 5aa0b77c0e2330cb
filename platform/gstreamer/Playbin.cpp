// The GStreamer part of the player: one playbin per player, its bus read synchronously on
// GStreamer's own threads. Built as a module of its own and loaded at the first play.
#include "platform/PlaybinModule.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>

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
};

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
        event = VelmoraPlaybinEnded;
        break;
    default:
        break;
    }
    if (event >= 0) {
        std::lock_guard lock(link->mutex);
        if (link->alive)
            link->listener(link->context, event);
    }
    // Nobody reads the bus asynchronously: passing messages on would only pile them up.
    return GST_BUS_DROP;
}

void freeLink(gpointer data)
{
    delete static_cast<std::shared_ptr<Link> *>(data);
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
    delete playbin;
}

const VelmoraPlaybinApi api = {create, play, pause, destroy};

} // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraPlaybinApi *velmora_playbin_api(void)
{
    return &api;
}
