#include "ChunkedList.h"

#include <algorithm>

qsizetype ChunkedList::size() const
{
    qsizetype size = 0;
    for (const QVariantList &chunk : m_chunks)
        size += chunk.size();
    return size;
}

QVariantList ChunkedList::flattened() const
{
    QVariantList list;
    list.reserve(size());
    for (const QVariantList &chunk : m_chunks)
        list.append(chunk);
    return list;
}

QVariant ChunkedList::toVariant() const
{
    // Every reader of arrays asks for toList(); teaching the meta-type system the conversion
    // once spares each of them a case of its own.
    static const bool converts = QMetaType::registerConverter<ChunkedList, QVariantList>(
        [](const ChunkedList &list) { return list.flattened(); });
    Q_UNUSED(converts);
    return QVariant::fromValue(*this);
}

bool ChunkedList::holds(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<ChunkedList>();
}

const ChunkedList &ChunkedList::of(const QVariant &value)
{
    return *static_cast<const ChunkedList *>(value.constData());
}

bool ChunkedList::equal(const ChunkedList &a, const ChunkedList &b,
                        const std::function<bool(const QVariant &, const QVariant &)> &same)
{
    if (a.size() != b.size())
        return false;
    // Parts of the two may be cut at other places: compare value by value, skipping a part
    // that both share whole.
    qsizetype ai = 0, bi = 0, at = 0, bt = 0;
    while (ai < a.m_chunks.size() && bi < b.m_chunks.size()) {
        const QVariantList &x = a.m_chunks.at(ai);
        const QVariantList &y = b.m_chunks.at(bi);
        if (at == 0 && bt == 0 && x.size() == y.size() && x.constData() == y.constData()) {
            ++ai, ++bi;
            continue;
        }
        if (at == x.size()) {
            ++ai, at = 0;
            continue;
        }
        if (bt == y.size()) {
            ++bi, bt = 0;
            continue;
        }
        if (!same(x.at(at), y.at(bt)))
            return false;
        ++at, ++bt;
    }
    return true;
}

bool ChunkedList::equal(const ChunkedList &a, const QVariantList &b,
                        const std::function<bool(const QVariant &, const QVariant &)> &same)
{
    if (a.size() != b.size())
        return false;
    qsizetype at = 0;
    for (const QVariantList &chunk : a.m_chunks) {
        for (const QVariant &value : chunk) {
            if (!same(value, b.at(at)))
                return false;
            ++at;
        }
    }
    return true;
}
