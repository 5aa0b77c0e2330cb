#pragma once

#include "DirectoryJson.h"
#include "UrlReader.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// The station directory's servers and the questions the window asks them. Every call blocks
// on the network and is made from the window's own threads; one client is shared by them.
class DirectoryClient
{
public:
    static constexpr int PageSize = 100;

    struct Options
    {
        // The servers' base URLs ("https://host/"); empty: found by the directory's DNS name.
        QList<QUrl> servers;
        UrlReader::Limits limits;
        // Where the filter lists are kept for a day; empty: not kept.
        QString cacheFolder;
    };

    // What a search asks for. Empty fields do not narrow the search.
    struct Query
    {
        QString name;
        QString tag;
        QString country; // a country's name
        QString countryCode;
        QString language;
        bool operator==(const Query &) const = default;
    };

    enum class Outcome { Answered, Unreachable, Unreadable, Cancelled };

    template <typename T> struct Answer
    {
        Outcome outcome = Outcome::Unreachable;
        T value{};
    };

    enum class List { Tags, Countries, Languages };

    // The servers from VELMORA_DIRECTORY_URL, else found at the first request; the cache in
    // $XDG_CACHE_HOME/velmora (~/.cache/velmora); answers of up to 8 MiB.
    static Options fromEnvironment();

    explicit DirectoryClient(Options options);

    struct Page
    {
        QList<DirectoryEntry> entries;
        qsizetype listed = 0; // entries the directory sent, unreadable ones included
    };

    // One page of stations, the most played first.
    Answer<Page> search(const Query &query, int offset, const std::atomic_bool *cancel) const;
    // A filter list, from the cache while it is less than a day old.
    Answer<QList<DirectoryName>> names(List list, const std::atomic_bool *cancel) const;
    // Tells the directory that the station is being listened to; the answer does not matter.
    void countClick(const QString &uuid, const std::atomic_bool *cancel) const;

    static QString searchPath(const Query &query, int offset);

    // The mirrors tried when the directory's DNS name gives none.
    static const QStringList FallbackHosts;

private:
    // Reads from the first server whose answer take() accepts, trying at most a few; the one
    // that answered is asked first next time.
    Outcome get(const QString &pathAndQuery, const std::atomic_bool *cancel,
                const std::function<bool(const QByteArray &)> &take) const;
    QList<QUrl> servers() const;

    const Options m_options;
    const UrlReader m_reader;
    mutable std::mutex m_mutex;
    mutable QList<QUrl> m_servers; // in the order to try, once found
};
