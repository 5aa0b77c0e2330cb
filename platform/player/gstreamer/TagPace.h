#pragma once

#include <gst/gst.h>

// Paces the tags that an ICY stream's demuxer sends downstream. A server may send a
// metadata block after every byte of sound; each becomes a tag event that the queues ahead
// hold beside a buffer of one byte, and gigabytes of them pile up. On its way out of the
// demuxer, a tag event that repeats the last one is dropped, and of tags that change faster
// than a few times a second only the newest goes on, with the next buffer once its time came.
// Attached when playbin adds an element; the pacing lives as long as the element.
void paceTagsOf(GstElement *element);
