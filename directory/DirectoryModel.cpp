/*
 * Keeps the found stations as table rows and shows them in order of arrival or sorted by a column.
 * Each row carries its arrival number, which breaks ties in before() and identifies the row while
 * reorder() moves it. sort() and an append() to a sorted table both change m_rows through
 * reorder(), so that selections stay on their stations; otherwise append() inserts at the end. The
 * marker is not stored in the rows: data() compares a row's stream URL with the marked one, and
 * mark() announces which cells changed.
 */
#include "DirectoryModel.h"

#include "Localization.h"
#include "StandardCompare.h"

#include <QMimeData>

#include <algorithm>

namespace {

// Indexed by Column, so the order here must follow that enum. The texts are only noted for
// translation; headerData() looks them up when asked.
const char *const Headers[] = {
    "",
    QT_TRANSLATE_NOOP("Velmora", "Name"),
    QT_TRANSLATE_NOOP("Velmora", "Tags"),
    QT_TRANSLATE_NOOP("Velmora", "Country"),
    QT_TRANSLATE_NOOP("Velmora", "Codec"),
    QT_TRANSLATE_NOOP("Velmora", "Bitrate"),
    QT_TRANSLATE_NOOP("Velmora", "Votes"),
};

// A cell shows a few dozen characters; measuring thousands to elide them would cost every
// paint of the row a noticeable time.
constexpr qsizetype ShownLength = 200;

QString shown(const QString &text)
{
    if (text.size() <= ShownLength)
        return text;
    return text.left(QChar::isLowSurrogate(text[ShownLength].unicode()) ? ShownLength - 1
                                                                        : ShownLength);
}

QString tagsShown(const QString &tags)
{
    QString list = shown(tags);
    list.replace(u',', QStringLiteral(", "));
    return list;
}

} // namespace

int DirectoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DirectoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DirectoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DirectoryEntry &entry = m_rows[index.row()].entry;
    if (role == Qt::ToolTipRole && index.column() == Name)
        return entry.homepage.isEmpty() ? entry.streamUrl() : entry.homepage;
    if (role == Qt::TextAlignmentRole && (index.column() == Bitrate || index.column() == Votes))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Marker:
        return !m_marker.isEmpty() && entry.streamUrl() == m_markedUrl ? m_marker : QString();
    case Name:
        return shown(entry.name);
    case Tags:
        return tagsShown(entry.tags);
    case Country:
        return shown(entry.country.isEmpty() ? entry.countryCode : entry.country);
    case Codec:
        return shown(entry.codec);
    case Bitrate:
        // A bitrate of 0 or less leaves the cell blank, whereas 0 votes are shown as 0.
        return entry.bitrate > 0 ? QVariant(entry.bitrate) : QVariant();
    case Votes:
        return entry.votes;
    default:
        return {};
    }
}

QVariant DirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return section == Marker ? QString() : Localization::string(Headers[section]);
}

Qt::ItemFlags DirectoryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// Arrival numbers are unique, so rows with equal keys still have a fixed order, and the direction
// applies to the key alone. With votes of 5, 9 and 5 in order of arrival, descending gives 9, then
// the first 5, then the second.
bool DirectoryModel::before(const Row &a, const Row &b) const
{
    const DirectoryEntry &x = a.entry;
    const DirectoryEntry &y = b.entry;
    int order = 0;
    switch (m_sortColumn) {
    case Name:
        order = m_compare.compare(x.name, y.name);
        break;
    case Tags:
        order = m_compare.compare(x.tags, y.tags);
        break;
    case Country:
        order = m_compare.compare(x.country, y.country);
        break;
    case Codec:
        order = QString::compare(x.codec, y.codec, Qt::CaseInsensitive);
        break;
    case Bitrate:
        order = x.bitrate < y.bitrate ? -1 : x.bitrate > y.bitrate;
        break;
    case Votes:
        order = x.votes < y.votes ? -1 : x.votes > y.votes;
        break;
    default:
        break;
    }
    if (order == 0)
        return a.arrival < b.arrival; // equal keys keep the directory's order
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void DirectoryModel::sort(int column, Qt::SortOrder order)
{
    // The marker column and anything out of range become -1; before() then finds all keys equal
    // and falls back to arrival, which restores the directory's order.
    m_sortColumn = column > Marker && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    reorder([this] {
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [this](const Row &a, const Row &b) { return before(a, b); });
    });
}

// change must keep every row that was there: a persistent index is found again by its arrival
// number, and a lost number would send it to row 0.
template <typename Change> void DirectoryModel::reorder(Change change)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    QList<qsizetype> arrivals;
    // Read before change(), since the old row numbers mean nothing afterwards. An index on row 0
    // with arrival 7 follows that 7 to wherever it lands.
    for (const QModelIndex &index : persistent)
        arrivals.append(m_rows[index.row()].arrival);
    change();
    if (!persistent.isEmpty()) {
        // Selections and the current row follow their stations.
        QHash<qsizetype, int> rowOf;
        for (int row = 0; row < m_rows.size(); ++row)
            rowOf.insert(m_rows[row].arrival, row);
        QModelIndexList moved;
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved.append(index(rowOf.value(arrivals[i]), persistent[i].column()));
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DirectoryModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void DirectoryModel::append(const QList<DirectoryEntry> &entries)
{
    if (entries.isEmpty())
        return;
    const qsizetype first = m_rows.size();
    // Rows are added only here and dropped all at once by clear(), so the count is the next free
    // number: after 100 rows the new ones start at 100.
    qsizetype arrival = m_rows.size();
    if (m_sortColumn < 0) {
        beginInsertRows({}, int(first), int(first + entries.size() - 1));
        for (const DirectoryEntry &entry : entries)
            m_rows.append({entry, arrival++});
        endInsertRows();
        return;
    }
    // Sorted by a column: the new stations take their places among the others.
    QList<Row> added;
    for (const DirectoryEntry &entry : entries)
        added.append({entry, arrival++});
    std::stable_sort(added.begin(), added.end(),
                     [this](const Row &a, const Row &b) { return before(a, b); });
    reorder([this, &added] {
        QList<Row> merged;
        merged.reserve(m_rows.size() + added.size());
        // std::merge needs both lists sorted by before(): sort() and earlier merges keep m_rows
        // so, and added was sorted just above.
        std::merge(m_rows.begin(), m_rows.end(), added.begin(), added.end(),
                   std::back_inserter(merged),
                   [this](const Row &a, const Row &b) { return before(a, b); });
        m_rows = std::move(merged);
    });
}

QStringList DirectoryModel::mimeTypes() const
{
    return {QLatin1String(DirectoryJson::MimeType)};
}

QMimeData *DirectoryModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        // A selected row comes with an index for each of its cells but is taken once. Cells in
        // rows 4, 4 and 2 give 4 and 2, sorted below into 2 and 4, so the drag keeps the table's
        // order.
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QList<DirectoryEntry> entries;
    for (const int row : rows)
        entries.append(m_rows[row].entry);
    auto *data = new QMimeData;
    data->setData(QLatin1String(DirectoryJson::MimeType), DirectoryJson::toDrag(entries));
    return data;
}

void DirectoryModel::mark(const QString &streamUrl, const QString &marker)
{
    const QString previous = m_markedUrl;
    m_markedUrl = streamUrl;
    m_marker = marker;
    // Both fields are set before any signal, because views answer it by calling data(), which must
    // already see the new state. The rows of the previous URL lose their marker, those of the new
    // one gain it.
    markRows(previous);
    markRows(streamUrl);
}

void DirectoryModel::clearMarkers()
{
    mark(QString(), QString());
}

void DirectoryModel::markRows(const QString &streamUrl)
{
    if (streamUrl.isEmpty())
        return;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].entry.streamUrl() == streamUrl)
            Q_EMIT dataChanged(index(row, Marker), index(row, Marker), {Qt::DisplayRole});
    }
}
