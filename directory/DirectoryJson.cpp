/*
 * Turns JSON arrays of stations and filter names into typed lists, and packs stations back into
 * JSON for a drag. Both readers go through array(), which settles whether there is a list at all,
 * then take the fields of each object through text() and number(), which fall back to an empty
 * string or 0 instead of failing. toDrag() writes keys that stations() reads, so fromDrag() needs
 * no parser of its own.
 */
#include "DirectoryJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any real name, tag list or stream address. A longer field is cut here: shown in
// the table, a text of hundreds of kilobytes would take a noticeable time at every paint.
constexpr qsizetype MaxText = 4096;

QString text(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isString()) {
        QString text = value.toString();
        // The cut must not part a surrogate pair: when the first unit left out is a low surrogate,
        // its high half at index 4095 goes too, and 4095 units remain instead of 4096.
        if (text.size() > MaxText)
            text.truncate(QChar::isLowSurrogate(text[MaxText].unicode()) ? MaxText - 1 : MaxText);
        return text;
    }
    // Mirrors have served numbers where text belongs; they read as the number they are.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return {};
}

// Accepts 128 and " 128 " alike, while "128 kbps" is not wholly a number and gives 0. A fraction
// loses its decimals, so 12.9 becomes 12.
qint64 number(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // Far beyond any count the directory keeps; a huge or broken value must not overflow.
    constexpr double limit = 1e15;
    // This has to come before the clamp: text such as "nan" converts without an error, std::clamp
    // would hand it back unchanged, and casting it to an integer is undefined.
    if (!std::isfinite(number))
        return 0;
    return qint64(std::clamp(number, -limit, limit));
}

// An empty array is a valid answer and comes back as an empty list; empty input, broken JSON or a
// lone object gives nullopt.
std::optional<QJsonArray> array(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

QString DirectoryEntry::firstTag() const
{
    // Blank parts are passed over, so " ,jazz,rock" gives "jazz". The parts are views into tags;
    // only the one returned is copied.
    for (const QStringView tag : QStringView(tags).split(u',')) {
        const QStringView trimmed = tag.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return {};
}

std::optional<QList<DirectoryEntry>> DirectoryJson::stations(const QByteArray &json,
                                                             qsizetype *listed)
{
    const std::optional<QJsonArray> list = array(json);
    if (!list)
        return std::nullopt;
    // Taken before entries are skipped: with 100 elements of which 2 are no objects, listed is 100
    // and the result holds 98. It stays untouched when nullopt is returned.
    if (listed)
        *listed = list->size();
    QList<DirectoryEntry> entries;
    entries.reserve(list->size());
    for (const QJsonValue &value : *list) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        DirectoryEntry entry;
        entry.uuid = text(object, QLatin1String("stationuuid"));
        entry.name = text(object, QLatin1String("name"));
        entry.url = text(object, QLatin1String("url"));
        entry.urlResolved = text(object, QLatin1String("url_resolved"));
        entry.homepage = text(object, QLatin1String("homepage"));
        entry.tags = text(object, QLatin1String("tags"));
        entry.country = text(object, QLatin1String("country"));
        entry.countryCode = text(object, QLatin1String("countrycode"));
        entry.language = text(object, QLatin1String("language"));
        entry.codec = text(object, QLatin1String("codec"));
        entry.bitrate = number(object, QLatin1String("bitrate"));
        entry.votes = number(object, QLatin1String("votes"));
        entry.clicks = number(object, QLatin1String("clickcount"));
        entries.append(std::move(entry));
    }
    return entries;
}

std::optional<QList<DirectoryName>> DirectoryJson::names(const QByteArray &json)
{
    const std::optional<QJsonArray> list = array(json);
    if (!list)
        return std::nullopt;
    QList<DirectoryName> names;
    names.reserve(list->size());
    for (const QJsonValue &value : *list) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        DirectoryName name;
        name.name = text(object, QLatin1String("name")).trimmed();
        if (name.name.isEmpty())
            continue;
        // Countries carry their code as iso_3166_1, languages as iso_639.
        name.code = text(object, QLatin1String("iso_3166_1"));
        if (name.code.isEmpty())
            name.code = text(object, QLatin1String("iso_639"));
        name.stations = number(object, QLatin1String("stationcount"));
        names.append(std::move(name));
    }
    return names;
}

// Country, language, codec and the counts are left out, so they come back from fromDrag() empty or
// 0.
QByteArray DirectoryJson::toDrag(const QList<DirectoryEntry> &entries)
{
    QJsonArray list;
    for (const DirectoryEntry &entry : entries) {
        list.append(QJsonObject{{QLatin1String("stationuuid"), entry.uuid},
                                {QLatin1String("name"), entry.name},
                                {QLatin1String("url"), entry.url},
                                {QLatin1String("url_resolved"), entry.urlResolved},
                                {QLatin1String("homepage"), entry.homepage},
                                {QLatin1String("tags"), entry.tags}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Data that cannot be read gives an empty list, the same as a drag of no stations.
QList<DirectoryEntry> DirectoryJson::fromDrag(const QByteArray &data)
{
    return stations(data).value_or(QList<DirectoryEntry>());
}
