#pragma once

// The C interface of the GStreamer part of the player, a module of its own that Player loads
// at the first play: a program that never plays never maps GStreamer, and start-up does not
// pay for it.
extern "C" {

struct VelmoraPlaybin;

enum VelmoraPlaybinEvent {
    VelmoraPlaybinPrerolled,    // the pipeline reached its first preroll (ASYNC_DONE)
    VelmoraPlaybinError,        // an error stopped the stream
    VelmoraPlaybinEnded,        // a stream of known length came to its end
    VelmoraPlaybinCutOff,       // a stream of no known length ended: the server closed it
    VelmoraPlaybinPlaylist,     // a playlist, not a stream, is there: its type in the text
    VelmoraPlaybinTitle,        // the stream's title tag, in the text; told when it changes
    VelmoraPlaybinOrganization, // the name the server gives its station, likewise
    VelmoraPlaybinMissing       // a plugin that the stream needs is not installed: what kind
                                // of plugin and its description, "decoder: Vorbis decoder"
};

// Called on GStreamer's threads; never after destroy() has returned. The text is UTF-8 for
// the tag events and the playlist's type, null for the others, and lives only for the call.
typedef void (*VelmoraPlaybinListener)(void *context, int event, const char *text);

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
    // Ends the sound and frees the pipeline.
    void (*destroy)(VelmoraPlaybin *playbin);
    // Starts GStreamer, reads its plugin registry and loads what nearly every stream and the
    // element description audioSink need, so that the first create() finds all that done;
    // 0 when GStreamer cannot be started. Slow (a cold registry is rebuilt): the caller runs
    // it on a thread of its own. Once per run; create() does the part it needs itself.
    int (*warmUp)(const char *audioSink);
};

#define VELMORA_PLAYBIN_API_SYMBOL "velmora_playbin_api"
const VelmoraPlaybinApi *velmora_playbin_api(void);
}
