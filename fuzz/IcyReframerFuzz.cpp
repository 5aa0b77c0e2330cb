// The re-framing of ICY streams: whatever the stream and however its reads are cut, the sound
// comes out whole and in order, and every text given on is the newest block read by then.
// The first two bytes choose the interval, the third how the rest is cut into reads.
#include "IcyReframer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Parsed
{
    std::string sound;
    // Each block with the length of sound before it.
    std::vector<std::pair<std::size_t, std::string>> blocks;
};

// A plain reading of an ICY stream with the given interval; a block cut short at the end
// is left out.
Parsed parse(std::string_view stream, std::size_t interval)
{
    Parsed parsed;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::string_view piece = stream.substr(at, interval);
        parsed.sound.append(piece);
        at += piece.size();
        if (piece.size() < interval || at >= stream.size())
            break;
        const std::size_t length = std::size_t(static_cast<unsigned char>(stream[at])) * 16;
        ++at;
        if (at + length > stream.size())
            break;
        parsed.blocks.emplace_back(parsed.sound.size(), std::string(stream.substr(at, length)));
        at += length;
    }
    return parsed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int interval = 1 + (data[0] << 8 | data[1]) % (IcyReframer::Interval - 1);
    uint32_t cut = data[2] | 1u;
    const std::string_view stream(reinterpret_cast<const char *>(data) + 3, size - 3);

    IcyReframer reframer;
    reframer.reset(interval);
    if (!reframer.active())
        __builtin_trap();
    std::string out;
    std::size_t at = 0;
    while (at < stream.size()) {
        cut = cut * 1103515245u + 12345u;
        const std::size_t read = std::min<std::size_t>(1 + (cut >> 16) % 9000, stream.size() - at);
        reframer.read(stream.data() + at, read);
        at += read;
        if (reframer.ready())
            out += reframer.take();
    }
    out += reframer.take();

    const Parsed in = parse(stream, std::size_t(interval));
    const Parsed framed = parse(out, IcyReframer::Interval);
    // The sound whole, and a block after every interval of it, so the demuxer stays in step.
    if (framed.sound != in.sound || framed.blocks.size() != in.sound.size() / IcyReframer::Interval)
        __builtin_trap();
    // Each block carries the newest text read before its place if that is not the one given
    // last, and is empty otherwise. An empty block in the stream means no change.
    std::string given;
    std::string newest;
    std::size_t next = 0;
    for (const auto &[place, text] : framed.blocks) {
        for (; next < in.blocks.size() && in.blocks[next].first < place; ++next)
            if (!in.blocks[next].second.empty())
                newest = in.blocks[next].second;
        if (text.empty() ? newest != given : text != newest)
            __builtin_trap();
        given = newest;
    }
    return 0;
}
