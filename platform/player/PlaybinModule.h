#pragma once

// The C interface of the GStreamer part of the player, a module of its own that Player loads
// once the window has painted (or at a play before that): start-up never maps GStreamer and
// does not pay for it.
#include <stddef.h>

extern "C" {

struct VelmoraPlaybin;

enum VelmoraPlaybinEvent {
    VelmoraPlaybinPrerolled,    // the pipeline reached its first preroll (ASYNC_DONE)
    VelmoraPlaybinError,        // an error stopped the stream
    VelmoraPlaybinEnded,        // a stream of known length came to its end
    VelmoraPlaybinCutOff,       // a stream of no known length ended: the server closed it
    VelmoraPlaybinPlaylist,     // a playlist, not a stream, is there: a VelmoraPlaybinPlaylistFound
    VelmoraPlaybinTitle,        // the stream's title tag, in the text; told when it changes
    VelmoraPlaybinOrganization, // the name the server gives its station, likewise
    VelmoraPlaybinMissing       // a plugin that the stream needs is not installed: what kind
                                // of plugin and its description, "decoder: Vorbis decoder"
};

// What VelmoraPlaybinPlaylist tells.
struct VelmoraPlaybinPlaylistFound
{
    const char *type; // as GStreamer names it, "audio/x-scpls"
    // The whole answer, when it had come in by the time the playlist was found, with its
    // Content-Type header as the server wrote it (null when it sent none); else both null.
    const char *body;
    size_t size;
    const char *contentType;
};

// Called on GStreamer's threads; never after silence() or destroy() has returned. The data,
// which lives only for the call, is the UTF-8 text of the tag events and of
// VelmoraPlaybinMissing, a VelmoraPlaybinPlaylistFound for VelmoraPlaybinPlaylist, and null
// for the others.
typedef void (*VelmoraPlaybinListener)(void *context, int event, const void *data);

struct VelmoraPlaybinApi
{
    // A playbin for the URI, playing through the element description audioSink, in the NULL
    // state; null when GStreamer cannot be started or cannot make the pipeline. A stream
    // that sends nothing for silenceSeconds is an error.
    VelmoraPlaybin *(*create)(const char *uri, const char *audioSink, unsigned silenceSeconds,
                              VelmoraPlaybinListener listener, void *context);
    void (*play)(VelmoraPlaybin *playbin);
    void (*pause)(VelmoraPlaybin *playbin);
    // The volume as a slider shows it, 0 to 1 on a cubic scale.
    void (*setVolume)(VelmoraPlaybin *playbin, double volume);
    // The factor playbin applies to the samples now.
    double (*outputVolume)(VelmoraPlaybin *playbin);
    // Ends the sound and lets the pipeline go: back in the NULL state, it is kept for a later
    // create(), which then finds its tables of elements made (at most two are kept).
    void (*destroy)(VelmoraPlaybin *playbin);
    // Tells the listener nothing more from now on; the pipeline runs on until destroy().
    void (*silence)(VelmoraPlaybin *playbin);
    // Starts GStreamer, reads its plugin registry and loads what nearly every stream and the
    // element description audioSink need, and leaves two primed pipelines for create(), so
    // that the first create() finds all that done; 0 when GStreamer cannot be started. Slow
    // (a cold registry is rebuilt): the caller runs it on a thread of its own. Once per run;
    // create() does the part it needs itself.
    int (*warmUp)(const char *audioSink);
};

#define VELMORA_PLAYBIN_API_SYMBOL "velmora_playbin_api"
const VelmoraPlaybinApi *velmora_playbin_api(void);
}
