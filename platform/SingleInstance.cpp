#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Timeout = 5000;

// A folder of our own that no other user can enter, or "" when none can be had safely.
QString privateFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString base = !runtime.isEmpty() ? runtime + QStringLiteral("/velmora")
                                            : QDir::tempPath() + QStringLiteral("/velmora-") +
                                                  QString::number(::getuid());
    const QByteArray path = QFile::encodeName(base);
    ::mkdir(path.constData(), 0700);
    // Whoever made it, it must be ours and closed to everybody else: in a shared temporary
    // folder another user could have made it first.
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return QString();
    return base;
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QString folder = privateFolder();
    if (!folder.isEmpty()) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
        m_socketPath =
            folder + QStringLiteral("/instance-") + QString::fromLatin1(hash.toHex().left(16));
    }
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            receive(socket);
    });
}

bool SingleInstance::handOverOrListen(const QStringList &paths)
{
    if (m_socketPath.isEmpty())
        return false;
    // Two starts at the same moment: the lock lets one of them listen and the other find it.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    if (!lock.tryLock(Timeout))
        return false;
    if (handOver(paths))
        return true;
    // Nobody answers: what is left is the socket of an instance that ended without tidying.
    QLocalServer::removeServer(m_socketPath);
    m_server.listen(m_socketPath);
    return false;
}

bool SingleInstance::handOver(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(Timeout))
        return false;
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << paths;
    }
    QByteArray framed;
    {
        QDataStream out(&framed, QIODevice::WriteOnly);
        out << message;
    }
    socket.write(framed);
    // The running instance answers once it has the paths, so none is lost when we end.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(Timeout)) {
    }
    return socket.waitForReadyRead(Timeout) && socket.read(1) == "1";
}

void SingleInstance::receive(QLocalSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        // A length-prefixed byte array holding the list; wait until it is all here.
        QDataStream in(socket);
        in.startTransaction();
        QByteArray message;
        in >> message;
        if (!in.commitTransaction())
            return;
        QStringList paths;
        QDataStream list(message);
        list >> paths;
        socket->write("1");
        socket->flush();
        Q_EMIT opened(paths);
    });
}
