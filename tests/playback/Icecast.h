#pragma once

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// Debian's Icecast 2 on 127.0.0.1, with a configuration of its own in a folder of its own,
// fed by ffmpeg with a sine tone. Icecast refuses to run as root, so under root it runs as
// nobody. Started by the constructor and stopped, with its feeds, by the destructor, each by
// its process id.
class Icecast
{
public:
    // Whether icecast2 and ffmpeg are installed.
    static bool available();

    Icecast();
    ~Icecast();

    // Whether the server came up and listens.
    bool started() const { return m_port != 0; }
    QString url(const QString &mount) const;

    // Starts ffmpeg sending a tone to the mount, encoded by the encoder (libmp3lame,
    // libvorbis, libopus) with the title in the stream's own tags and the name as icy-name;
    // returns once Icecast lists the mount.
    bool feed(const QString &mount, const QString &encoder, const QString &inBandTitle,
              const QString &name);
    // Stops what feeds the mount, as a broadcaster's encoder that goes away; Icecast then
    // ends the mount and every listener's stream.
    void stopFeed(const QString &mount);
    // The now-playing title through the admin interface; gives Icecast's answer.
    QByteArray setTitle(const QString &mount, const QString &title) const;

private:
    QByteArray admin(const QString &target) const;

    // Under /tmp, which nobody can enter whatever TMPDIR says.
    QTemporaryDir m_dir{QStringLiteral("/tmp/velmora-icecast-XXXXXX")};
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_server;
    QMap<QString, std::shared_ptr<QProcess>> m_feeds;
};
