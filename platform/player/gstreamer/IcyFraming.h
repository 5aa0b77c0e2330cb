#pragma once

#include <gst/gst.h>

// Re-frames an ICY stream whose metadata comes after every few bytes of sound before the
// stream's demuxer reads it. GStreamer's demuxer cuts the sound into a buffer for each run
// between two blocks, each holding on to the whole read it came from, and makes a tag list
// of every block; with a block after every byte that is thousands of one-byte buffers a
// second, and its first look at the sound, a single byte, makes it try every type finder
// installed, which maps libav's hundred libraries. Here the sound of each read is joined
// and the blocks that repeat the last one are left out: the demuxer is told of a block after
// every few kilobytes, which carries the newest text if it changed and is empty otherwise,
// and it sees the first sound only once there are a few kilobytes of it. Streams that send
// their blocks at a usual interval pass as they are.
// Attached when playbin adds an element; the framing lives as long as the element.
void reframeIcyOf(GstElement *element);
