#include "FakeDirectory.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcess>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Runs in folder, so the arguments can use bare file names. A program that cannot be started,
// takes over 60 seconds or exits with an error is recorded as a test failure together with its
// error output.
bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A private authority and a certificate it signs for 127.0.0.1, made fresh for each server.
void makeCertificates(const QString &folder)
{
    const QStringList key = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // The authority signs itself. It has to be marked CA:TRUE with keyCertSign, or a client would
    // not accept certificates signed by it.
    openssl(folder,
            QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
                QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                            QStringLiteral("-out"), QStringLiteral("ca.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=Test Authority"), QStringLiteral("-addext"),
                            QStringLiteral("basicConstraints=critical,CA:TRUE"),
                            QStringLiteral("-addext"),
                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    openssl(folder, QStringList{QStringLiteral("req")} + key +
                        QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                    QStringLiteral("-out"), QStringLiteral("server.csr"),
                                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    QFile extensions(folder + QStringLiteral("/server.ext"));
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    // By default x509 -req leaves out extensions asked for in the request, so they come from the
    // file.
    openssl(folder,
            {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
             QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
             QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
             QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")});
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Text of a field, as a server comparing it would see it; other types match nothing.
QString field(const QJsonObject &station, const char *key)
{
    return station.value(QLatin1String(key)).toString();
}

// Compares whole items without regard to case or surrounding blanks: "rock,pop" has "Pop" but not
// "po".
bool listHas(const QString &list, const QString &value)
{
    for (const QString &item : list.split(u','))
        if (item.trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

FakeDirectory::FakeDirectory(QJsonArray stations, Scheme scheme)
    : m_scheme(scheme), m_stations(std::move(stations))
{
    QSslConfiguration tls;
    if (m_scheme == Scheme::Https) {
        makeCertificates(m_dir.path());
        tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(readFile(m_dir.filePath("server.pem"))));
        tls.setPrivateKey(QSslKey(readFile(m_dir.filePath("server.key")), QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    // Holds the constructor until the thread listens. The thread's function uses this local by
    // reference, so the constructor may not return earlier.
    QSemaphore listening;
    m_thread = QThread::create([this, &listening, tls] {
        // Both servers are created inside the thread, so their signals and sockets are handled
        // there. A QSslServer is a QTcpServer, which lets one set of handlers serve either.
        QSslServer secure;
        QTcpServer plain;
        QTcpServer &server = m_scheme == Scheme::Https ? secure : plain;
        if (m_scheme == Scheme::Https)
            secure.setSslConfiguration(tls);
        server.listen(QHostAddress::LocalHost);
        // Written before release() and read after acquire(), so m_port needs no lock.
        m_port = server.serverPort();
        QObject::connect(
            &server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
                while (QTcpSocket *socket = server.nextPendingConnection()) {
                    // Shared by the handlers below, which outlive this loop. It tells a client
                    // that left before its reply from a connection closed after one.
                    auto answered = std::make_shared<bool>(false);
                    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                     [this, socket, answered] {
                                         if (!*answered) {
                                             QMutexLocker lock(&m_mutex);
                                             ++m_abandoned;
                                         }
                                         socket->deleteLater();
                                     });
                    QObject::connect(
                        socket, &QTcpSocket::readyRead, socket, [this, socket, answered] {
                            // peek() leaves the bytes in the socket, so a head that arrives in
                            // pieces is looked at again from its start when more comes. The blank
                            // line marks its end.
                            const QByteArray head = socket->peek(64 * 1024);
                            if (!head.contains("\r\n\r\n"))
                                return;
                            socket->readAll();
                            const QByteArray target =
                                head.left(head.indexOf("\r\n")).split(' ').value(1);
                            QByteArray agent;
                            // Header names may come in any case, so a lowered copy is matched and
                            // the value is cut from the line itself, after the 11 characters of
                            // "user-agent:".
                            for (const QByteArray &line : head.split('\n'))
                                if (line.toLower().startsWith("user-agent:"))
                                    agent = line.mid(11).trimmed();
                            Mode mode;
                            int delay;
                            {
                                // Mode and delay are copied and the lock released before answer()
                                // is called: that method locks m_mutex too, and a plain QMutex
                                // must not be locked twice by one thread.
                                QMutexLocker lock(&m_mutex);
                                m_requests.append(QString::fromLatin1(target));
                                m_userAgent = agent;
                                mode = m_mode;
                                delay = m_delay;
                            }
                            // The request is on record but the connection stays open without a
                            // reply; a client that gives up then counts as abandoned.
                            if (mode == Mode::Quiet)
                                return;
                            int status = 200;
                            QByteArray body;
                            if (mode == Mode::Failing) {
                                status = 500;
                                body = "{\"error\":\"down\"}";
                            } else if (mode == Mode::Malformed) {
                                body = "[{\"name\": \"cut off";
                            } else {
                                body = answer(target, &status);
                            }
                            QByteArray response = "HTTP/1.1 " + QByteArray::number(status) +
                                                  " Reply\r\nContent-Type: application/json\r\n"
                                                  "Connection: close\r\nContent-Length: " +
                                                  QByteArray::number(body.size()) + "\r\n\r\n" +
                                                  body;
                            // The socket is the timer's context: if the client leaves and the
                            // socket is deleted during the delay, the reply is dropped and
                            // answered stays false.
                            QTimer::singleShot(delay, socket, [socket, answered, response] {
                                *answered = true;
                                socket->write(response);
                                // What is still buffered is sent before the connection closes.
                                // answered is already set by then, since closing fires the handler
                                // that counts abandoned requests.
                                socket->disconnectFromHost();
                            });
                        });
                }
            });
        listening.release();
        QEventLoop loop;
        loop.exec();
    });
    m_thread->start();
    listening.acquire();
}

// The thread uses this object's members, so it has to finish before they go; a QThread may not be
// deleted while it runs.
FakeDirectory::~FakeDirectory()
{
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

QUrl FakeDirectory::baseUrl() const
{
    return QUrl(
        QStringLiteral("%1://127.0.0.1:%2/")
            .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(m_port));
}

// Gives a client what it needs to accept this server: its authority file, and plain http if that
// is the scheme. The cache lies in this server's own folder, which keeps its lists apart from
// those of other servers.
DirectoryClient::Options FakeDirectory::options() const
{
    DirectoryClient::Options options;
    options.servers = {baseUrl()};
    options.limits.maxBytes = 8 * 1024 * 1024;
    options.limits.timeout = std::chrono::seconds(20);
    options.limits.caFile = caFile();
    options.limits.allowLoopbackHttp = m_scheme == Scheme::Http;
    options.cacheFolder = m_dir.filePath(QStringLiteral("cache"));
    return options;
}

void FakeDirectory::setStations(QJsonArray stations)
{
    QMutexLocker lock(&m_mutex);
    m_stations = std::move(stations);
}

void FakeDirectory::setLists(QJsonArray tags, QJsonArray countries, QJsonArray languages)
{
    QMutexLocker lock(&m_mutex);
    m_tags = std::move(tags);
    m_countries = std::move(countries);
    m_languages = std::move(languages);
}

// Applies to requests that arrive afterwards; one already read keeps the mode it met.
void FakeDirectory::setMode(Mode mode)
{
    QMutexLocker lock(&m_mutex);
    m_mode = mode;
}

void FakeDirectory::setDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_delay = milliseconds;
}

// Replaces the result of a search whatever its filters; an empty body brings the normal search
// back.
void FakeDirectory::setSearchBody(const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_searchBody = body;
}

QStringList FakeDirectory::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

// The prefix leaves room for a query, so "/json/countries" also finds
// "/json/countries?order=name". requests() hands over a copy, and the loop runs without the lock.
QStringList FakeDirectory::requestsTo(const QString &prefix) const
{
    QStringList found;
    for (const QString &request : requests())
        if (request.startsWith(prefix))
            found.append(request);
    return found;
}

QByteArray FakeDirectory::lastUserAgent() const
{
    QMutexLocker lock(&m_mutex);
    return m_userAgent;
}

int FakeDirectory::abandoned() const
{
    QMutexLocker lock(&m_mutex);
    return m_abandoned;
}

// Changes status just for an unknown path, so the caller sets 200 beforehand.
QByteArray FakeDirectory::answer(const QByteArray &target, int *status) const
{
    const QUrl url(QString::fromLatin1(target));
    const QString path = url.path();
    const QUrlQuery query(url);
    const auto parameter = [&query](const char *key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    QMutexLocker lock(&m_mutex);
    const auto json = [](const QJsonArray &array) {
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    };
    if (path == QLatin1String("/json/tags"))
        return json(m_tags);
    if (path == QLatin1String("/json/countries"))
        return json(m_countries);
    if (path == QLatin1String("/json/languages"))
        return json(m_languages);
    if (path.startsWith(QLatin1String("/json/url/")))
        return QJsonDocument(QJsonObject{{QLatin1String("ok"), true},
                                         {QLatin1String("stationuuid"), path.mid(10)}})
            .toJson(QJsonDocument::Compact);
    if (path != QLatin1String("/json/stations/search")) {
        *status = 404;
        return "[]";
    }
    if (!m_searchBody.isEmpty())
        return m_searchBody;
    const QString name = parameter("name");
    const QString tag = parameter("tag");
    const QString countryCode = parameter("countrycode");
    const QString country = parameter("country");
    const QString language = parameter("language");
    const int offset = parameter("offset").toInt();
    const int limit =
        query.hasQueryItem(QStringLiteral("limit")) ? parameter("limit").toInt() : 100000;
    QJsonArray found;
    int skipped = 0;
    // Stations go out in stored order; parameters such as order or hidebroken are not looked at.
    // An empty filter lets everything through, and a station has to fit all the filters given.
    for (const QJsonValue &value : m_stations) {
        const QJsonObject station = value.toObject();
        if (!name.isEmpty() && !field(station, "name").contains(name, Qt::CaseInsensitive))
            continue;
        if (!tag.isEmpty() && !listHas(field(station, "tags"), tag))
            continue;
        if (!countryCode.isEmpty() &&
            field(station, "countrycode").compare(countryCode, Qt::CaseInsensitive) != 0)
            continue;
        if (!country.isEmpty() &&
            field(station, "country").compare(country, Qt::CaseInsensitive) != 0)
            continue;
        if (!language.isEmpty() && !listHas(field(station, "language"), language))
            continue;
        // Counts matches, not stations: with offset 200 the first 200 that fit are skipped and
        // number 201 is the first one sent.
        if (skipped++ < offset)
            continue;
        if (found.size() >= limit)
            break;
        found.append(value);
    }
    return json(found);
}

QJsonArray makeStations(int count)
{
    static const char *const tags[] = {"rock,pop", "jazz", "news,talk", "Classical,piano"};
    static const char *const codes[] = {"DE", "FR", "JP"};
    static const char *const countries[] = {"Germany", "France", "Japan"};
    static const char *const languages[] = {"german", "french", "japanese"};
    QJsonArray stations;
    for (int i = 0; i < count; ++i) {
        // Tags repeat after 4 stations and countries after 3, so a pair of them comes back after
        // 12. Click counts fall as i grows, so the stored order is also most played first.
        // Bitrates run from 64 to 319: station 10 gets 64 + 370 % 256 = 178. The product for the
        // votes fits an int up to i = 271181.
        QJsonObject station{
            {QLatin1String("stationuuid"), QStringLiteral("uuid-%1").arg(i)},
            {QLatin1String("name"), QStringLiteral("Station %1").arg(i)},
            {QLatin1String("url"), QStringLiteral("http://127.0.0.1:9/listen/%1").arg(i)},
            {QLatin1String("url_resolved"), QStringLiteral("http://127.0.0.1:9/stream/%1").arg(i)},
            {QLatin1String("homepage"), QStringLiteral("https://radio%1.example/").arg(i)},
            {QLatin1String("tags"), QLatin1String(tags[i % 4])},
            {QLatin1String("country"), QLatin1String(countries[i % 3])},
            {QLatin1String("countrycode"), QLatin1String(codes[i % 3])},
            {QLatin1String("language"), QLatin1String(languages[i % 3])},
            {QLatin1String("codec"), i % 2 ? QStringLiteral("AAC") : QStringLiteral("MP3")},
            {QLatin1String("bitrate"), 64 + (i * 37) % 256},
            {QLatin1String("votes"), (i * 7919) % 1000},
            {QLatin1String("clickcount"), count - i},
            {QLatin1String("lastcheckok"), 1},
        };
        // insert() replaces the values set above. A small count leaves out the later oddities, so
        // a test that relies on station 4 needs at least 5 stations.
        switch (i) {
        case 0:
            station.insert(QLatin1String("name"), QStringLiteral("Ràdio Žižkov 東京 Ελλάδα 🎵"));
            break;
        case 1:
            station.insert(QLatin1String("name"), QString());
            break;
        case 2:
            station.insert(QLatin1String("tags"), QString(200000, u'x'));
            break;
        case 3:
            station.insert(QLatin1String("bitrate"), QStringLiteral("128"));
            station.insert(QLatin1String("votes"), QJsonValue::Null);
            station.insert(QLatin1String("tags"), QString());
            break;
        case 4:
            station.insert(QLatin1String("tags"), 42);
            station.insert(QLatin1String("country"), QJsonArray{1, 2});
            station.insert(QLatin1String("codec"), QJsonObject{});
            break;
        case 5:
            // With no resolved address, the registered one in url is what is left to play.
            station.insert(QLatin1String("url_resolved"), QString());
            break;
        default:
            break;
        }
        stations.append(station);
    }
    return stations;
}
