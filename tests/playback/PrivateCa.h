#pragma once

#include "FrontServer.h"

#include <QTemporaryDir>

// A certificate authority of the test's own, made with openssl in a folder of its own, and a
// server certificate it signed for 127.0.0.1 and ::1.
class PrivateCa
{
public:
    PrivateCa();

    // Whether openssl made everything.
    bool made() const { return m_made; }
    QString rootFile() const { return m_dir.filePath(QStringLiteral("root.pem")); }
    // The server's certificate and key, for a FrontServer over TLS.
    FrontServer::Tls server() const;
    // A certificate for the same addresses that signed itself, which nobody trusts.
    FrontServer::Tls stranger() const;

    // Makes this root the only one the process's TLS connections (GIO's default database,
    // which GStreamer's HTTP source uses) trust.
    bool trustInThisProcess() const;

private:
    QByteArray read(const QString &name) const;

    QTemporaryDir m_dir;
    bool m_made = false;
};
