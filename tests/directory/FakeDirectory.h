#pragma once

#include "DirectoryClient.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// A station directory on 127.0.0.1 answering as the real one does, over HTTPS with a
// certificate of a private authority made for it (or over plain http), on a thread of its
// own so that it serves while the test's main thread waits. It answers
//   /json/stations/search  its stations narrowed by name (contained, any case), tag, country
//                          code, country or language, from offset, at most limit, in order
//   /json/url/<uuid>       a counted click
//   /json/tags, /json/countries, /json/languages   the lists it was given
class FakeDirectory
{
public:
    enum class Scheme { Https, Http };
    enum class Mode {
        Normal,
        Failing,   // every request is answered 500
        Malformed, // every request is answered with a body that is no JSON
        Quiet,     // requests are read and never answered
    };

    explicit FakeDirectory(QJsonArray stations = {}, Scheme scheme = Scheme::Https);
    ~FakeDirectory();

    // "https://127.0.0.1:PORT/"
    QUrl baseUrl() const;
    // The authority that signed the server's certificate, as a PEM file.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    // A client of this server alone, trusting its authority, with a short time-out and its
    // cache in a folder of its own.
    DirectoryClient::Options options() const;

    void setStations(QJsonArray stations);
    void setLists(QJsonArray tags, QJsonArray countries, QJsonArray languages);
    void setMode(Mode mode);
    // Answers wait this long (for a slow server).
    void setDelay(int milliseconds);
    // Every answer to a search carries this body instead (for an oversized answer).
    void setSearchBody(const QByteArray &body);

    // The request targets, in the order they came.
    QStringList requests() const;
    QStringList requestsTo(const QString &prefix) const;
    // The User-Agent of the last request.
    QByteArray lastUserAgent() const;
    // Connections that went away before their answer was sent.
    int abandoned() const;

private:
    QByteArray answer(const QByteArray &target, int *status) const;

    QTemporaryDir m_dir;
    Scheme m_scheme;
    QThread *m_thread = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QJsonArray m_stations;
    QJsonArray m_tags, m_countries, m_languages;
    Mode m_mode = Mode::Normal;
    int m_delay = 0;
    QByteArray m_searchBody;
    QStringList m_requests;
    QByteArray m_userAgent;
    int m_abandoned = 0;
};

// Stations shaped as the directory serves them, the most clicked first: the first few carry
// what real data brings (a name in several scripts, an empty name, a huge tag field, numbers
// as text, fields of the wrong type, a station with no resolved URL, one with no URL at all);
// tags, countries and languages repeat in turn after them.
QJsonArray makeStations(int count);
