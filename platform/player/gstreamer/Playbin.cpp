// The GStreamer part of the player: one playbin per player, its bus read synchronously on
// GStreamer's own threads. Built as a module of its own, loaded once the window has painted.
#include "IcyFraming.h"
#include "PlaybinModule.h"
#include "ReadSize.h"
#include "TagPace.h"

#include <gio/gio.h>
#include <gst/gst.h>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
    unsigned silenceSeconds;
    GstElement *source = nullptr; // a reference, taken when playbin makes its source
    // The texts told last: every element on the way repeats the tags, and a stream may repeat
    // them with every few bytes; only a change is told.
    std::string title;
    std::string organization;
    // The playlist type decodebin found no decoder for; the error that follows means only that.
    std::atomic<const char *> playlist{nullptr};
    // The first bytes of the answer and its Content-Type, kept until the type finder behind
    // the source has told what they are: a playlist is then read from them, not asked for
    // again. Touched on the source's streaming thread only.
    std::string start;
    std::string contentType;
    bool keeping = true;
    bool whole = false; // the answer ended within the bytes kept

    void tell(int event, const void *data = nullptr)
    {
        std::lock_guard lock(mutex);
        if (alive)
            listener(context, event, data);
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

// Compared where the tag arrives, before any copy: a repetition costs a comparison only.
void tellTag(Link &link, const GstTagList *tags, const char *tag, std::string Link::*last,
             int event)
{
    const gchar *text = nullptr;
    if (!gst_tag_list_peek_string_index(tags, tag, 0, &text) || !text)
        return;
    std::lock_guard lock(link.mutex);
    if (!link.alive || link.*last == text)
        return;
    link.*last = text;
    link.listener(link.context, event, text);
}

bool isText(const GstStructure *missing)
{
    const GValue *detail = gst_structure_get_value(missing, "detail");
    if (!detail || !GST_VALUE_HOLDS_CAPS(detail))
        return false;
    const GstCaps *caps = gst_value_get_caps(detail);
    return gst_caps_get_size(caps) > 0 &&
           g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "text/");
}

// Playlists where a stream was expected. GStreamer tells a plain list of URLs (text/uri-list)
// and HLS by itself; the others it takes for text of no known type. Told apart here, each makes
// decodebin report a missing decoder for its type, which says that a playlist is to be read.
const char *const PlaylistTypes[] = {"audio/x-scpls", "audio/x-mpegurl", "application/xspf+xml",
                                     "audio/x-ms-asx", "text/uri-list"};

// The first bytes of the stream, up to 4 KiB of them.
std::string_view peekStart(GstTypeFind *find)
{
    const guint64 length = gst_type_find_get_length(find);
    if (length > 0) {
        const guint size = guint(length < 4096 ? length : 4096);
        if (const guint8 *data = gst_type_find_peek(find, 0, size))
            return {reinterpret_cast<const char *>(data), size};
    }
    for (guint size = 4096; size >= 16; size /= 4) {
        if (const guint8 *data = gst_type_find_peek(find, 0, size))
            return {reinterpret_cast<const char *>(data), size};
    }
    return {};
}

std::string_view skipBlank(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty() && std::string_view(" \t\r\n").find(text.front()) != text.npos)
        text.remove_prefix(1);
    return text;
}

bool startsNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// The local name of the first element of an XML document.
std::string_view rootElement(std::string_view text)
{
    for (;;) {
        text = skipBlank(text);
        std::string_view end;
        if (text.starts_with("<?"))
            end = "?>";
        else if (text.starts_with("<!--"))
            end = "-->";
        else if (text.starts_with("<!"))
            end = ">";
        else
            break;
        const size_t at = text.find(end);
        if (at == std::string_view::npos)
            return {};
        text.remove_prefix(at + end.size());
    }
    if (!text.starts_with('<'))
        return {};
    text.remove_prefix(1);
    const size_t end = text.find_first_of(" \t\r\n/>");
    if (end == std::string_view::npos)
        return {};
    const std::string_view name = text.substr(0, end);
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void findPlaylist(GstTypeFind *find, gpointer)
{
    const std::string_view start = peekStart(find);
    const std::string_view text = skipBlank(start);
    if (startsNoCase(text, "[playlist]")) {
        gst_type_find_suggest_empty_simple(find, GST_TYPE_FIND_MAXIMUM, "audio/x-scpls");
    } else if (startsNoCase(text, "#EXTM3U")) {
        // With HLS tags it is HLS, which GStreamer plays itself.
        if (start.find("#EXT-X-") == std::string_view::npos)
            gst_type_find_suggest_empty_simple(find, GST_TYPE_FIND_LIKELY, "audio/x-mpegurl");
    } else if (const std::string_view root = rootElement(text); root == "playlist") {
        gst_type_find_suggest_empty_simple(find, GST_TYPE_FIND_MAXIMUM, "application/xspf+xml");
    } else if (root.size() == 3 && startsNoCase(root, "asx")) {
        gst_type_find_suggest_empty_simple(find, GST_TYPE_FIND_MAXIMUM, "audio/x-ms-asx");
    }
}

// The playlist type that the caps name, or null.
const char *playlistTypeOf(const GstCaps *caps)
{
    if (gst_caps_get_size(caps) == 0)
        return nullptr;
    const GstStructure *found = gst_caps_get_structure(caps, 0);
    for (const char *type : PlaylistTypes) {
        if (gst_structure_has_name(found, type))
            return type;
    }
    return nullptr;
}

// The playlist type of a missing-plugin message from decodebin, or null.
const char *missingPlaylistDecoder(GstMessage *message)
{
    const GstStructure *structure = gst_message_get_structure(message);
    if (!structure || !gst_structure_has_name(structure, "missing-plugin"))
        return nullptr;
    const GValue *detail = gst_structure_get_value(structure, "detail");
    if (!detail || !GST_VALUE_HOLDS_CAPS(detail))
        return nullptr;
    return playlistTypeOf(gst_value_get_caps(detail));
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
        if (const char *type = link->playlist.load()) {
            const VelmoraPlaybinPlaylistFound found{type, nullptr, 0, nullptr};
            link->tell(VelmoraPlaybinPlaylist, &found);
            break;
        }
        event = VelmoraPlaybinError;
        break;
    case GST_MESSAGE_EOS:
        event = sourceKnowsLength(*link) ? VelmoraPlaybinEnded : VelmoraPlaybinCutOff;
        break;
    case GST_MESSAGE_ELEMENT:
        // GStreamer's note of a plugin it looked for and did not find; the error follows. A
        // playlist is read by the player, and a text (a web page where a stream was expected)
        // is no codec that could be missing.
        if (const char *type = missingPlaylistDecoder(message)) {
            link->playlist = type;
        } else if (const GstStructure *note = gst_message_get_structure(message);
                   note && gst_structure_has_name(note, "missing-plugin") && !isText(note)) {
            const gchar *kind = gst_structure_get_string(note, "type");
            const gchar *name = gst_structure_get_string(note, "name");
            gchar *text = g_strdup_printf("%s: %s", kind ? kind : "plugin", name ? name : "?");
            link->tell(VelmoraPlaybinMissing, text);
            g_free(text);
        }
        break;
    case GST_MESSAGE_TAG: {
        GstTagList *tags = nullptr;
        gst_message_parse_tag(message, &tags);
        tellTag(*link, tags, GST_TAG_TITLE, &Link::title, VelmoraPlaybinTitle);
        tellTag(*link, tags, GST_TAG_ORGANIZATION, &Link::organization, VelmoraPlaybinOrganization);
        gst_tag_list_unref(tags);
        break;
    }
    default:
        break;
    }
    if (event >= 0)
        link->tell(event);
    // Nobody reads the bus asynchronously: passing messages on would only pile them up. A
    // message the handler drops is the handler's to free.
    gst_message_unref(message);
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

// Answers, for the source, that it can be read from start to end only. A file on a web
// server has a length, so the HTTP source says it can seek, and the Ogg demuxer then asks for
// the file's end to learn its duration; a plain server that takes no Range requests answers
// with the whole file again, which the source takes for an error. A radio never seeks.
GstPadProbeReturn readOnlyOnwards(GstPad *, GstPadProbeInfo *info, gpointer)
{
    GstQuery *query = GST_PAD_PROBE_INFO_QUERY(info);
    switch (GST_QUERY_TYPE(query)) {
    case GST_QUERY_SCHEDULING:
        gst_query_set_scheduling(query, GstSchedulingFlags(0), 1, -1, 0);
        gst_query_add_scheduling_mode(query, GST_PAD_MODE_PUSH);
        return GST_PAD_PROBE_HANDLED;
    case GST_QUERY_SEEKING: {
        GstFormat format;
        gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
        gst_query_set_seeking(query, format, FALSE, 0, -1);
        return GST_PAD_PROBE_HANDLED;
    }
    default:
        return GST_PAD_PROBE_OK;
    }
}

// The Content-Type of the answer, from the headers that the HTTP source passes on before the
// answer's first bytes.
void noteContentType(Link &link, GstEvent *event)
{
    const GstStructure *headers = gst_event_get_structure(event);
    GstStructure *response = nullptr;
    if (!headers || !gst_structure_has_name(headers, "http-headers") ||
        !gst_structure_get(headers, "response-headers", GST_TYPE_STRUCTURE, &response, nullptr))
        return;
    gst_structure_foreach(
        response,
        [](GQuark field, const GValue *value, gpointer data) -> gboolean {
            if (!G_VALUE_HOLDS_STRING(value) ||
                g_ascii_strcasecmp(g_quark_to_string(field), "Content-Type") != 0)
                return TRUE;
            *static_cast<std::string *>(data) = g_value_get_string(value);
            return FALSE;
        },
        &link.contentType);
    gst_structure_free(response);
}

// The most of an answer's first bytes kept while its type is not known.
constexpr gsize KeptBytes = 64 * 1024;

// Keeps the answer's first bytes as the source hands them on, until the type finder behind it
// has told what they are.
GstPadProbeReturn keepStart(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    Link &link = **static_cast<std::shared_ptr<Link> *>(data);
    if (!link.keeping)
        return GST_PAD_PROBE_REMOVE;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const gsize size = gst_buffer_get_size(buffer);
        const gsize at = link.start.size();
        if (at + size > KeptBytes) {
            link.keeping = false;
            std::string().swap(link.start);
            return GST_PAD_PROBE_REMOVE;
        }
        link.start.resize(at + size);
        gst_buffer_extract(buffer, 0, link.start.data() + at, size);
    } else if (GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info)) {
        if (GST_EVENT_TYPE(event) == GST_EVENT_EOS)
            link.whole = true;
        else if (GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_DOWNSTREAM_STICKY)
            noteContentType(link, event);
    }
    return GST_PAD_PROBE_OK;
}

// Whether the element reads straight from the source.
bool fedBySource(GstElement *element, Link &link)
{
    GstPad *sink = gst_element_get_static_pad(element, "sink");
    GstPad *peer = sink ? gst_pad_get_peer(sink) : nullptr;
    bool fed = false;
    if (peer) {
        std::lock_guard lock(link.mutex);
        fed = link.source && GST_OBJECT_PARENT(peer) == GST_OBJECT(link.source);
        gst_object_unref(peer);
    }
    if (sink)
        gst_object_unref(sink);
    return fed;
}

GstPadProbeReturn dropAll(GstPad *, GstPadProbeInfo *, gpointer)
{
    return GST_PAD_PROBE_DROP;
}

// The type finder right behind the source told what the answer is. A playlist goes no
// further: nothing in the pipeline plays it, and decodebin would first look through every
// decoder and demuxer for one that does (milliseconds), then fail. The player is told at
// once, with the answer when it came in whole (a short playlist: the type finder waits for
// its end), and reads the playlist from that; a longer one it asks for again.
void onHaveType(GstElement *typefind, guint, GstCaps *caps, gpointer data)
{
    const auto &link = *static_cast<std::shared_ptr<Link> *>(data);
    if (!fedBySource(typefind, *link))
        return;
    const bool whole = link->keeping && link->whole;
    link->keeping = false;
    const std::string start = std::exchange(link->start, std::string());
    const char *type = playlistTypeOf(caps);
    if (!type)
        return;
    if (GstPad *pad = gst_element_get_static_pad(typefind, "src")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM, dropAll, nullptr, nullptr);
        gst_object_unref(pad);
    }
    const VelmoraPlaybinPlaylistFound found{
        type, whole ? start.data() : nullptr, whole ? start.size() : 0,
        whole && !link->contentType.empty() ? link->contentType.c_str() : nullptr};
    link->tell(VelmoraPlaybinPlaylist, &found);
}

// playbin made the element that reads the stream. The HTTP source waits 15 s for data by
// default and then retries on its own; a radio that falls silent should rather be noticed
// sooner and reconnected by the player, which tells the user meanwhile. The wait is a second
// shorter than the silence the player allows, so that with the error's way to the player a
// server that takes the connection and never answers fails within that silence.
void onSourceSetup(GstElement *, GstElement *source, gpointer data)
{
    const auto &link = *static_cast<std::shared_ptr<Link> *>(data);
    if (hasProperty(source, "timeout"))
        g_object_set(source, "timeout",
                     guint(link->silenceSeconds > 1 ? link->silenceSeconds - 1 : 1), nullptr);
    if (hasProperty(source, "retries"))
        g_object_set(source, "retries", gint(0), nullptr);
    if (GstPad *pad = gst_element_get_static_pad(source, "src")) {
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_QUERY_UPSTREAM | GST_PAD_PROBE_TYPE_PUSH),
            readOnlyOnwards, nullptr, nullptr);
        gst_pad_add_probe(pad,
                          GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER |
                                          GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                          GST_PAD_PROBE_TYPE_PUSH),
                          keepStart, new std::shared_ptr<Link>(link), freeLink);
        gst_object_unref(pad);
    }
    limitReadSizeOf(source);
    std::lock_guard lock(link->mutex);
    if (link->source)
        gst_object_unref(link->source);
    link->source = GST_ELEMENT(gst_object_ref(source));
}

// Where a small decoder and libav's decode the same format, the small one is chosen: libav's
// plugin maps well over a hundred libraries at its first use, and the first play waits for
// them. mpg123's MP3 decoder has the same rank as libav's, so the choice between them was
// left to chance; faad ranks below libav's AAC decoder.
void preferSmallDecoders()
{
    const struct
    {
        const char *name;
        guint rank;
    } preferred[] = {{"mpg123audiodec", GST_RANK_PRIMARY}, {"faad", GST_RANK_PRIMARY + 1}};
    for (const auto &decoder : preferred) {
        if (GstPluginFeature *feature =
                gst_registry_lookup_feature(gst_registry_get(), decoder.name)) {
            gst_plugin_feature_set_rank(feature, decoder.rank);
            gst_object_unref(feature);
        }
    }
}

// GStreamer's newer HLS demuxer works only in a pipeline that hands on streams (playbin3):
// playbin's decodebin, which tries it first since it ranks above the older one, loads its
// plugin, sees it fail on its way to READY and only then takes the older one. Ranked just
// below that one it is passed over, and still tried where the older one is not installed.
void passOverHlsDemux2()
{
    if (GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), "hlsdemux2")) {
        gst_plugin_feature_set_rank(feature, GST_RANK_PRIMARY - 1);
        gst_object_unref(feature);
    }
}

void onElementSetup(GstElement *, GstElement *element, gpointer data)
{
    paceTagsOf(element);
    reframeIcyOf(element);
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "typefind") == 0) {
        g_signal_connect_data(
            element, "have-type", G_CALLBACK(onHaveType),
            new std::shared_ptr<Link>(*static_cast<std::shared_ptr<Link> *>(data)), freeLinkClosure,
            GConnectFlags(0));
    }
}

bool initialised()
{
    static const bool ok = [] {
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return false;
        preferSmallDecoders();
        passOverHlsDemux2();
        return bool(gst_type_find_register(nullptr, "velmora-playlist", GST_RANK_PRIMARY,
                                           findPlaylist, nullptr, nullptr, nullptr, nullptr));
    }();
    return ok;
}

// A radio plays sound only: audio and software volume, no video window, no subtitles.
constexpr guint SoundOnly = (1u << 1) | (1u << 4);

// One silent MPEG-1 layer III frame, mono, 128 kbit/s at 44.1 kHz: this header, then side
// information and main data of zeros, which decode to silence.
constexpr guint8 SilentFrameHeader[] = {0xFF, 0xFB, 0x90, 0xC0};
constexpr gsize SilentFrameSize = 417;
constexpr gsize SilentFrames = 24;

// The silence is all the source has: it is pushed at the first call, and the call is not
// taken again.
void feedSilence(GstElement *source, guint, gpointer)
{
    g_signal_handlers_disconnect_by_func(source, gpointer(feedSilence), nullptr);
    GstBuffer *buffer = gst_buffer_new_and_alloc(SilentFrameSize * SilentFrames);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        std::memset(map.data, 0, map.size);
        for (gsize frame = 0; frame < SilentFrames; ++frame)
            std::memcpy(map.data + frame * SilentFrameSize, SilentFrameHeader,
                        sizeof SilentFrameHeader);
        gst_buffer_unmap(buffer, &map);
    }
    GstFlowReturn flow;
    g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
    gst_buffer_unref(buffer);
    g_signal_emit_by_name(source, "end-of-stream", &flow);
}

void onPrimingSource(GstElement *, GstElement *source, gpointer)
{
    g_signal_connect(source, "need-data", G_CALLBACK(feedSilence), nullptr);
}

// playbin makes, at its first stream, the tables it picks elements from: every demuxer,
// parser, decoder and sink of the registry, sorted, and every audio and video decoder paired
// with every sink that takes what it gives, which takes longer (3 ms here) than all else a
// station's start does on this side of the network. It keeps them, with its sink's chain and
// its decoding bin, from one stream to the next, and makes them again only when plugins come
// or go. So a pipeline that played is not freed but kept, back in the NULL state, for a later
// station, and the warm-up leaves two of its own there. Two are enough: the next station's
// pipeline is made just before the last one goes, and a station that turns out to be a
// playlist opens its entry's before its own goes. Kept in this module, as GStreamer's
// registry is, for the whole process; whatever is kept at its end goes with it.
class KeptPipelines
{
public:
    // A pipeline kept, or null; the caller owns it.
    GstElement *take()
    {
        std::lock_guard lock(m_mutex);
        return m_count > 0 ? std::exchange(m_pipelines[--m_count], nullptr) : nullptr;
    }

    // Takes the pipeline, in the NULL state and free of the last station's handlers; frees it
    // when two are kept already.
    void keep(GstElement *pipeline)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_count < m_pipelines.size()) {
                m_pipelines[m_count++] = pipeline;
                return;
            }
        }
        gst_object_unref(pipeline);
    }

private:
    std::mutex m_mutex;
    std::array<GstElement *, 2> m_pipelines{};
    size_t m_count = 0;
};

KeptPipelines &keptPipelines()
{
    static KeptPipelines kept;
    return kept;
}

// Takes silence from memory the way a radio's MP3 goes, from the type finders through
// decodebin's and playbin's choices of elements to the first preroll, into a sink that plays
// nothing. Everything GStreamer sets up once for all pipelines (the plugins and their classes,
// the caps of every candidate element's pads, which it reads from the registry's text at the
// first question, the threads of its pool) is then ready for the first station, and so is
// what the pipeline itself sets up once: it is kept for a station. Once GStreamer's part is
// done, a second one makes only the pipeline's own.
void prime()
{
    GstElement *pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink) {
        if (sink)
            gst_object_unref(gst_object_ref_sink(sink));
        if (pipeline)
            gst_object_unref(pipeline);
        return;
    }
    g_object_set(pipeline, "uri", "appsrc://", "audio-sink", sink, "flags", SoundOnly, nullptr);
    const gulong priming =
        g_signal_connect(pipeline, "source-setup", G_CALLBACK(onPrimingSource), nullptr);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (GstMessage *message = gst_bus_timed_pop_filtered(
            bus, 5 * GST_SECOND, GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR)))
        gst_message_unref(message);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    g_signal_handler_disconnect(pipeline, priming);
    keptPipelines().keep(pipeline);
}

// What other radio streams go through besides: HTTP with its queue, ICY and ID3 tags, the
// codecs of Ogg and AAC. Made once, each plugin is loaded and its classes set up; together
// they map about 2 MiB. Neither libav (its plugin alone maps over a hundred libraries) nor HLS
// (4 MiB, and rare) is among them.
const char *const CommonElements[] = {
    // clang-format off
    "souphttpsrc", "queue2", "multiqueue", "icydemux", "id3demux", "aacparse", "faad",
    "oggdemux", "vorbisdec", "opusdec", "flacparse", "flacdec",
    // clang-format on
};

void makeOnce(GstElement *element)
{
    if (element)
        gst_object_unref(gst_object_ref_sink(element));
}

int warmUp(const char *audioSink)
{
    static const bool ok = [audioSink] {
        if (!initialised())
            return false;
        prime();
        for (const char *name : CommonElements)
            makeOnce(gst_element_factory_make(name, nullptr));
        makeOnce(gst_parse_bin_from_description(audioSink, TRUE, nullptr));
        // The first connection would set up GIO's proxy lookup: its modules, the desktop's
        // proxy settings, libproxy. Asked here for a loopback address, which reaches no one.
        g_strfreev(g_proxy_resolver_lookup(g_proxy_resolver_get_default(), "http://127.0.0.1/",
                                           nullptr, nullptr));
        // For the second station, or the entry of a playlist the first one turns out to be.
        prime();
        return true;
    }();
    return ok;
}

// A live source (RTSP) stamps its buffers by the clock, with the time they came at.
bool fromLiveSource(GstPad *pad)
{
    GstQuery *query = gst_query_new_latency();
    gboolean live = FALSE;
    if (gst_pad_peer_query(pad, query))
        gst_query_parse_latency(query, &live, nullptr, nullptr);
    gst_query_unref(query);
    return live;
}

// A stream's time need not begin at zero where its sound does. HLS in MPEG-TS carries the
// muxer's start offset (0.7 s from ffmpeg), which GStreamer keeps: the first buffer reaches
// the sink 0.7 s into its segment, and a sink that keeps the clock holds it, and the sound,
// back that long after the pipeline started playing. Looked at once, the first buffer's
// running time is taken off all that follows: the sound starts as it arrives, and keeps the
// stream's own pace. A stream that starts at zero, as a radio's MP3 does, is left as it is.
GstPadProbeReturn startAtFirstBuffer(GstPad *pad, GstPadProbeInfo *info, gpointer)
{
    GstBuffer *buffer = nullptr;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList *list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        if (gst_buffer_list_length(list) > 0)
            buffer = gst_buffer_list_get(list, 0);
    } else {
        buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    }
    GstEvent *event = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!buffer || !event) {
        if (event)
            gst_event_unref(event);
        return GST_PAD_PROBE_REMOVE;
    }
    const GstSegment *segment = nullptr;
    gst_event_parse_segment(event, &segment);
    const guint64 runningTime =
        segment->format == GST_FORMAT_TIME
            ? gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
            : GST_CLOCK_TIME_NONE;
    gst_event_unref(event);
    // Set on the pad inside the sink's bin, which hands the segment on again, shifted, before
    // this buffer. The buffers of a live source, moved back, would every one of them come late.
    if (GST_CLOCK_TIME_IS_VALID(runningTime) && runningTime > 0 && !fromLiveSource(pad)) {
        if (GstProxyPad *inside = gst_proxy_pad_get_internal(GST_PROXY_PAD(pad))) {
            gst_pad_set_offset(GST_PAD(inside), -gint64(runningTime));
            gst_object_unref(inside);
        }
    }
    return GST_PAD_PROBE_REMOVE;
}

void startSoundAtFirstBuffer(GstElement *sink)
{
    GstPad *pad = gst_element_get_static_pad(sink, "sink");
    if (!pad)
        return;
    if (GST_IS_GHOST_PAD(pad))
        gst_pad_add_probe(
            pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            startAtFirstBuffer, nullptr, nullptr);
    gst_object_unref(pad);
}

} // namespace

struct VelmoraPlaybin
{
    GstElement *pipeline;
    GstBus *bus;
    std::shared_ptr<Link> link;
    gulong sourceSetup = 0;
    gulong elementSetup = 0;
};

namespace {

VelmoraPlaybin *create(const char *uri, const char *audioSink, unsigned silenceSeconds,
                       VelmoraPlaybinListener listener, void *context)
{
    if (!initialised() || !gst_uri_is_valid(uri))
        return nullptr;
    GstElement *sink = gst_parse_bin_from_description(audioSink, TRUE, nullptr);
    if (!sink)
        return nullptr;
    GstElement *pipeline = keptPipelines().take();
    if (!pipeline)
        pipeline = gst_element_factory_make("playbin", nullptr);
    if (!pipeline) {
        gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    startSoundAtFirstBuffer(sink);
    g_object_set(pipeline, "uri", uri, "audio-sink", sink, "flags", SoundOnly, nullptr);

    auto *playbin =
        new VelmoraPlaybin{pipeline, gst_element_get_bus(pipeline), std::make_shared<Link>()};
    playbin->link->listener = listener;
    playbin->link->context = context;
    playbin->link->pipeline = pipeline;
    playbin->link->silenceSeconds = silenceSeconds;
    gst_bus_set_sync_handler(playbin->bus, onMessage, new std::shared_ptr<Link>(playbin->link),
                             freeLink);
    playbin->sourceSetup = g_signal_connect_data(
        pipeline, "source-setup", G_CALLBACK(onSourceSetup),
        new std::shared_ptr<Link>(playbin->link), freeLinkClosure, GConnectFlags(0));
    playbin->elementSetup = g_signal_connect_data(
        pipeline, "element-setup", G_CALLBACK(onElementSetup),
        new std::shared_ptr<Link>(playbin->link), freeLinkClosure, GConnectFlags(0));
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

double outputVolume(VelmoraPlaybin *playbin)
{
    gdouble volume = 0;
    g_object_get(playbin->pipeline, "volume", &volume, nullptr);
    return volume;
}

void silence(VelmoraPlaybin *playbin)
{
    std::lock_guard lock(playbin->link->mutex);
    playbin->link->alive = false;
}

void destroy(VelmoraPlaybin *playbin)
{
    silence(playbin);
    gst_element_set_state(playbin->pipeline, GST_STATE_NULL);
    gst_bus_set_sync_handler(playbin->bus, nullptr, nullptr, nullptr);
    gst_object_unref(playbin->bus);
    g_signal_handler_disconnect(playbin->pipeline, playbin->sourceSetup);
    g_signal_handler_disconnect(playbin->pipeline, playbin->elementSetup);
    keptPipelines().keep(playbin->pipeline);
    {
        std::lock_guard lock(playbin->link->mutex);
        if (playbin->link->source)
            gst_object_unref(std::exchange(playbin->link->source, nullptr));
    }
    delete playbin;
}

const VelmoraPlaybinApi api = {create,       play,    pause,   setVolume,
                               outputVolume, destroy, silence, warmUp};

} // namespace

extern "C" __attribute__((visibility("default"))) const VelmoraPlaybinApi *velmora_playbin_api(void)
{
    return &api;
}
