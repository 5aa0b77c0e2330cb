#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One station as the directory describes it: only what the window shows and what a station
// added from it keeps.
struct DirectoryEntry
{
    QString uuid;
    QString name;
    QString url;         // as the station registered it
    QString urlResolved; // the stream behind it, when the directory found one
    QString homepage;
    QString tags; // comma-separated, in the directory's order
    QString country;
    QString countryCode;
    QString language;
    QString codec;
    qint64 bitrate = 0;
    qint64 votes = 0;
    qint64 clicks = 0;

    // The stream to play and to store: the resolved URL, else the registered one.
    QString streamUrl() const { return urlResolved.isEmpty() ? url : urlResolved; }
    // The first of the tags, as the directory writes it; empty when there is none.
    QString firstTag() const;
};

// A value of the directory's filter lists (/json/tags, /json/countries, /json/languages).
struct DirectoryName
{
    QString name;
    QString code; // the ISO code of a country or language, when the directory gives one
    qint64 stations = 0;
};

// Reads the directory's answers. The directory is data entered by many hands and served by
// many mirrors: a field of the wrong type reads as empty (a number given as text is read as
// the number), an entry that is no object is skipped, and only an answer that is no JSON
// array at all is refused.
namespace DirectoryJson {

// listed, when given, is how many entries the array held, those skipped included.
std::optional<QList<DirectoryEntry>> stations(const QByteArray &json, qsizetype *listed = nullptr);
std::optional<QList<DirectoryName>> names(const QByteArray &json);

// The entries dragged out of the window, and read back where they land.
inline constexpr char MimeType[] = "application/x-velmora-directory-stations";
QByteArray toDrag(const QList<DirectoryEntry> &entries);
QList<DirectoryEntry> fromDrag(const QByteArray &data);

} // namespace DirectoryJson
