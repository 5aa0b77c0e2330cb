/*
 * Runs a private Icecast server and the ffmpeg processes that feed its mounts, for tests that need
 * real streams. The constructor writes a configuration, starts the server and asks its admin
 * interface until it answers; a port other than 0 then marks success, and the addresses, feeds and
 * admin requests are built from that port. Starting a feed and setting a title both go through one
 * small blocking HTTP request, which also tells when a mount is listed. The feeds are kept by
 * mount, so that one can be stopped alone and the rest are stopped before the server.
 */
#include "Icecast.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>

#include <unistd.h>

namespace {

// These go into the server's configuration and are used again by feed() and admin(), so a change
// here reaches both sides at once.
constexpr const char *SourcePassword = "feed";
constexpr const char *AdminUser = "admin";
constexpr const char *AdminPassword = "keys";

// Listening without naming a port lets the system choose a free one. The probe closes on return,
// so the number is likely to be free but not reserved, which is why the constructor tries more
// than once.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Asks the process to end and kills it if it has not done so within 5 s, so a call can block for
// about 10 s at worst. A process that has already ended returns at once.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

bool Icecast::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("icecast2")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// When no attempt succeeds the constructor still returns normally, with the port at 0: callers
// check started() before they use the server.
Icecast::Icecast()
{
    // Run as nobody, the server must be able to read its folder.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    // Another test may take the port between the probe and the server's start: then again.
    for (int attempt = 0; attempt < 3 && m_port == 0; ++attempt) {
        const quint16 port = freePort();
        const QString config = m_dir.filePath(QStringLiteral("icecast.xml"));
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The first arg() fills %1 with the port. The second fills %2 to %5 in one pass, both
        // places of %5 included, so a percent sign in a value is not taken for a marker.
        file.write(QStringLiteral(
                       "<icecast>\n"
                       " <location>loopback</location><admin>nobody@localhost</admin>\n"
                       " <hostname>127.0.0.1</hostname>\n"
                       " <limits><clients>50</clients><sources>10</sources>\n"
                       "  <client-timeout>30</client-timeout><header-timeout>15</header-timeout>\n"
                       "  <source-timeout>10</source-timeout><burst-size>65536</burst-size>\n"
                       " </limits>\n"
                       " <authentication><source-password>%2</source-password>\n"
                       "  <admin-user>%3</admin-user><admin-password>%4</admin-password>\n"
                       " </authentication>\n"
                       " <listen-socket><port>%1</port><bind-address>127.0.0.1</bind-address>"
                       "</listen-socket>\n"
                       " <fileserve>0</fileserve>\n"
                       " <paths><basedir>%5</basedir><logdir>%5</logdir></paths>\n"
                       " <logging><accesslog>-</accesslog><errorlog>-</errorlog>"
                       "<loglevel>2</loglevel></logging>\n"
                       " <security><chroot>0</chroot></security>\n"
                       "</icecast>\n")
                       .arg(port)
                       .arg(QLatin1String(SourcePassword), QLatin1String(AdminUser),
                            QLatin1String(AdminPassword), m_dir.path())
                       .toUtf8());
        // Closing flushes the text to disk, so the server started below reads the whole
        // configuration.
        file.close();
        file.setPermissions(file.permissions() | QFile::ReadOther | QFile::ReadGroup);

        m_server = std::make_unique<QProcess>();
        // Forwarded, the server's output needs no reader here; nothing piles up in this process
        // while the test runs.
        m_server->setProcessChannelMode(QProcess::ForwardedChannels);
        const QString icecast = QStandardPaths::findExecutable(QStringLiteral("icecast2"));
        // setpriv replaces itself with the server it starts, so the process id held here is the
        // server's and stop() reaches it.
        if (::geteuid() == 0)
            m_server->start(QStringLiteral("setpriv"), {"--reuid=nobody", "--regid=nogroup",
                                                        "--clear-groups", icecast, "-c", config});
        else
            m_server->start(icecast, {"-c", config});
        if (!m_server->waitForStarted(10000))
            continue;
        // Up once it answers its admin interface on the port: a bare connection may reach
        // another test's server that took the port first, while this one fails to bind.
        const QDeadlineTimer deadline(10000);
        // A server that exits, say because its port was taken, ends the wait early instead of
        // using up the 10 s.
        while (m_server->state() == QProcess::Running && !deadline.hasExpired()) {
            // admin() connects to m_port, so the port is set before the question and put back to 0
            // when the answer is not Icecast's.
            m_port = port;
            if (admin(QStringLiteral("/admin/listmounts")).contains("<icestats"))
                break;
            m_port = 0;
            QThread::msleep(50);
        }
        // A server that ran but never answered must go before the next attempt replaces its
        // process object.
        if (m_port == 0)
            stop(*m_server);
    }
}

Icecast::~Icecast()
{
    for (const std::shared_ptr<QProcess> &feed : std::as_const(m_feeds))
        stop(*feed);
    if (m_server)
        stop(*m_server);
}

QString Icecast::url(const QString &mount) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(mount);
}

// Blocks until the mount is listed. False means that ffmpeg did not start, ended early or was not
// listed within 20 s.
bool Icecast::feed(const QString &mount, const QString &encoder, const QString &inBandTitle,
                   const QString &name)
{
    auto ffmpeg = std::make_shared<QProcess>();
    ffmpeg->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bool mp3 = encoder == QLatin1String("libmp3lame");
    const QStringList format =
        mp3 ? QStringList{"-b:a", "64k", "-f", "mp3", "-content_type", "audio/mpeg"}
            : QStringList{"-f", "ogg", "-content_type",
                          encoder == QLatin1String("libopus") ? "audio/ogg" : "application/ogg"};
    // The -re option makes ffmpeg read the endless sine at its natural speed; without it the tone
    // would be sent as fast as it can be encoded.
    ffmpeg->start(QStringLiteral("ffmpeg"),
                  QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f",
                              "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-ac", "2",
                              "-c:a", encoder} +
                      format +
                      QStringList{"-metadata", "title=" + inBandTitle, "-ice_name", name,
                                  QStringLiteral("icecast://source:%1@127.0.0.1:%2%3")
                                      .arg(QLatin1String(SourcePassword))
                                      .arg(m_port)
                                      .arg(mount)});
    if (!ffmpeg->waitForStarted(10000))
        return false;
    // Kept before the mount is known to be up, so a feed that times out below is still stopped by
    // stopFeed() or the destructor.
    m_feeds.insert(mount, ffmpeg);
    const QDeadlineTimer deadline(20000);
    while (ffmpeg->state() == QProcess::Running && !deadline.hasExpired()) {
        // The closing quote is part of the match, so a mount /live is not found in a listing that
        // has just /live.mp3.
        if (admin(QStringLiteral("/admin/listmounts"))
                .contains(QStringLiteral("mount=\"%1\"").arg(mount).toUtf8()))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// take() gives a null pointer for a mount that has no feed, and the call then does nothing.
void Icecast::stopFeed(const QString &mount)
{
    if (const std::shared_ptr<QProcess> feed = m_feeds.take(mount))
        stop(*feed);
}

// The title is percent-encoded as UTF-8, so the é of "Café" travels as %C3%A9.
QByteArray Icecast::setTitle(const QString &mount, const QString &title) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mount"), mount);
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("updinfo"));
    query.addQueryItem(QStringLiteral("song"), title);
    return admin(QStringLiteral("/admin/metadata?") + query.toString(QUrl::FullyEncoded));
}

// Gives the raw answer, status line and headers included, or nothing if no connection was made;
// callers search it for a phrase. The request is HTTP/1.0 without keep-alive, so the server's
// closing of the connection marks the end of the answer.
QByteArray Icecast::admin(const QString &target) const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    if (!socket.waitForConnected(5000))
        return {};
    const QByteArray credentials = QByteArray(AdminUser) + ':' + QByteArray(AdminPassword);
    socket.write("GET " + target.toUtf8() + " HTTP/1.0\r\nAuthorization: Basic " +
                 credentials.toBase64() + "\r\n\r\n");
    QByteArray answer;
    const QDeadlineTimer deadline(5000);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            answer += socket.readAll();
    }
    // Bytes that arrived together with the close are still in the buffer after the loop has ended.
    return answer + socket.readAll();
}
