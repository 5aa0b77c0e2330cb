#pragma once

#include <gst/gst.h>

// Keeps what the source reads at once small. The HTTP source doubles its reads whenever they
// come back full, without end; a server that sends faster than the stream plays keeps them
// full, and each read then takes a buffer of many megabytes, of which the source, the queue
// behind it and the demuxer each hold one. A radio stream needs a few kilobytes a second.
// Attached when playbin makes its source.
void limitReadSizeOf(GstElement *source);
