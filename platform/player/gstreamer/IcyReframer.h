#pragma once

#include <cstddef>
#include <string>

// The bytes of an ICY stream, re-framed: sound with a metadata block after every interval of
// it, each block a length byte (in units of 16 bytes) and that many bytes of text. A stream
// whose blocks come after every few bytes of sound is given on with a block after every
// Interval bytes instead, carrying the newest text if it changed since the last one given
// and empty otherwise; blocks that repeat the last one are left out. The sound passes as it
// came. Streams with an interval of Interval or more are not re-framed (active() is false).
class IcyReframer
{
public:
    static constexpr int Interval = 4096;

    // Starts over on a stream with this interval (0: none).
    void reset(int metaInterval);
    bool active() const { return m_active; }
    // The next bytes of the stream as they came.
    void read(const char *data, std::size_t size);
    // Whether the re-framed bytes held may be given on: any at all once some were, and at
    // first a whole interval of them, so that a type finder's first look sees enough sound.
    bool ready() const { return !m_out.empty() && (m_started || m_out.size() >= Interval); }
    bool holds() const { return !m_out.empty(); }
    // The re-framed bytes held, which are given on now.
    std::string take();

private:
    void sound(const char *data, std::size_t size);

    bool m_active = false;
    // The stream as it comes: its interval, where it is in it, the block being read and the
    // last complete one.
    int m_interval = 0;
    int m_untilBlock = 0;
    std::size_t m_blockLeft = 0;
    bool m_inBlock = false;
    std::string m_block;
    std::string m_last;
    bool m_changed = false;
    // The stream as it is given on: the bytes not yet taken, the sound until the next block,
    // and whether any was taken yet.
    std::string m_out;
    int m_outUntilBlock = Interval;
    bool m_started = false;
};
