#include "Record.h"

#include <atomic>
#include <new>

Record::Record(const QVariant &value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<PlistDictionary>())
        m_dictionary = *static_cast<const PlistDictionary *>(value.constData());
    else if (type == QMetaType::fromType<QVariantMap>())
        m_dictionary = PlistDictionary(*static_cast<const QVariantMap *>(value.constData()));
    else
        m_other = std::make_unique<QVariant>(value);
}

QVariant Record::value(const QString &key) const
{
    return dictionary().value(key);
}

QString Record::string(const QString &key) const
{
    const QVariant *found = dictionary().find(key);
    if (!found || found->metaType() != QMetaType::fromType<QString>())
        return {};
    return *static_cast<const QString *>(found->constData());
}

void Record::setValue(const QString &key, const QVariant &value)
{
    if (isDictionary())
        m_dictionary.insert(key, value);
}

QVariant Record::toVariant() const
{
    return m_other ? *m_other : QVariant::fromValue(m_dictionary);
}

// The memory of the records of one maker: a place for each, all of one size, taken in turn.
// It counts the places not given back yet, those never taken too, and goes with the last.
class RecordMaker::Block
{
public:
    explicit Block(qsizetype count) : m_held(count), m_count(count) {}

    // The first place taken sets the size of all: the records' with their counts, which only
    // std::allocate_shared knows.
    void *take(std::size_t size, std::size_t align)
    {
        if (!m_places) {
            m_size = (size + align - 1) / align * align;
            m_align = align;
            m_places = static_cast<char *>(
                ::operator new(m_size *std::size_t(m_count), std::align_val_t(m_align)));
        }
        Q_ASSERT(size <= m_size && m_taken < m_count);
        return m_places + m_size * std::size_t(m_taken++);
    }
    // A record gives its place back on any thread.
    void giveBack(qsizetype places)
    {
        if (m_held.fetch_sub(places, std::memory_order_acq_rel) == places) {
            if (m_places)
                ::operator delete(m_places, std::align_val_t(m_align));
            delete this;
        }
    }
    qsizetype untaken() const { return m_count - m_taken; }

private:
    std::atomic<qsizetype> m_held;
    const qsizetype m_count;
    qsizetype m_taken = 0;
    std::size_t m_size = 0;
    std::size_t m_align = 0;
    char *m_places = nullptr;
};

namespace {

// Gives std::allocate_shared a place of the block for a record with its counts.
template <typename T> class BlockAllocator
{
public:
    using value_type = T;

    explicit BlockAllocator(RecordMaker::Block *block) : m_block(block) {}
    template <typename U> BlockAllocator(const BlockAllocator<U> &other) : m_block(other.block()) {}

    T *allocate(std::size_t n)
    {
        return static_cast<T *>(m_block->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T *, std::size_t) { m_block->giveBack(1); }
    RecordMaker::Block *block() const { return m_block; }

    template <typename U> bool operator==(const BlockAllocator<U> &other) const
    {
        return m_block == other.block();
    }

private:
    RecordMaker::Block *m_block;
};

} // namespace

RecordMaker::RecordMaker(qsizetype count)
{
    if (count > 0)
        m_block = new Block(count);
}

RecordMaker::~RecordMaker()
{
    if (m_block && m_block->untaken() > 0)
        m_block->giveBack(m_block->untaken());
}

RecordRef RecordMaker::make(const QVariant &value)
{
    return std::allocate_shared<Record>(BlockAllocator<Record>(m_block), value);
}
