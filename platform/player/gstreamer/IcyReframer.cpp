/*
 * Converts the framing with a state machine whose position survives between calls, so a read may
 * end anywhere, even inside a block. read() strips the incoming blocks and hands the rest to
 * sound(), which puts a block after every 4096 bytes, and take() empties the result. reset() has
 * to come first, since it sets the incoming interval.
 */
#include "IcyReframer.h"

#include <algorithm>
#include <utility>

void IcyReframer::reset(int metaInterval)
{
    *this = IcyReframer();
    m_active = metaInterval > 0 && metaInterval < Interval;
    m_interval = metaInterval;
    m_untilBlock = metaInterval;
}

void IcyReframer::sound(const char *data, std::size_t size)
{
    while (size > 0) {
        const std::size_t piece = std::min(size, std::size_t(m_outUntilBlock));
        m_out.append(data, piece);
        data += piece;
        size -= piece;
        m_outUntilBlock -= int(piece);
        // Stored blocks are whole units of 16 bytes, at most 255 of them, so the size divides
        // evenly into one byte: 48 bytes of text give 3.
        if (m_outUntilBlock == 0) {
            // The newest text once, then empty blocks until it changes.
            m_out.push_back(char(m_changed ? m_last.size() / 16 : 0));
            if (m_changed)
                m_out.append(m_last);
            m_changed = false;
            m_outUntilBlock = Interval;
        }
    }
}

void IcyReframer::read(const char *data, std::size_t size)
{
    while (size > 0) {
        if (m_untilBlock > 0) {
            const std::size_t piece = std::min(size, std::size_t(m_untilBlock));
            sound(data, piece);
            data += piece;
            size -= piece;
            m_untilBlock -= int(piece);
        } else if (m_inBlock) {
            const std::size_t piece = std::min(size, m_blockLeft);
            m_block.append(data, piece);
            data += piece;
            size -= piece;
            m_blockLeft -= piece;
            if (m_blockLeft == 0) {
                // Only a complete block is compared. If several different ones arrive before the
                // next block goes out, the last wins.
                if (m_block != m_last) {
                    m_last.swap(m_block);
                    m_changed = true;
                }
                m_block.clear();
                m_inBlock = false;
                m_untilBlock = m_interval;
            }
        } else {
            // The length of the block in units of 16 bytes; none means no change.
            m_blockLeft = std::size_t(static_cast<unsigned char>(*data)) * 16;
            ++data;
            --size;
            m_inBlock = m_blockLeft > 0;
            if (!m_inBlock)
                m_untilBlock = m_interval;
        }
    }
}

std::string IcyReframer::take()
{
    m_started = true;
    return std::exchange(m_out, std::string());
}
