/*
 * Runs the openssl command line in a temporary folder to make a root, a server certificate signed
 * by that root, and a stranger's certificate signed with its own key. The constructor does all of
 * this and keeps only whether it succeeded. The other methods read the files when called, so their
 * results are of use only when made() is true, and only while the object and its folder live.
 */
#include "PrivateCa.h"

#include <QFile>
#include <QProcess>

#include <gio/gio.h>

namespace {

bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started fails the wait just as one still running after 30 seconds
    // does, so a missing openssl ends up as false.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A new P-256 key and a request for a certificate of that name.
QStringList request(const QString &name, const QString &subject)
{
    return {
        "req",    "-new",    "-newkey",     "ec",   "-pkeyopt",    "ec_paramgen_curve:prime256v1",
        "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
        subject};
}

} // namespace

PrivateCa::PrivateCa()
{
    const QString dir = m_dir.path();
    QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1,IP:::1\n"
                     "basicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();
    // The first failure stops the chain. The order matters: root.pem and root.key must exist
    // before server.csr can be signed with them, and each request before its certificate.
    m_made = openssl(dir, {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                           "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", "root.key", "-out",
                           "root.pem", "-days", "2", "-subj", "/CN=Loopback Test Root"}) &&
             openssl(dir, request("server", "/CN=127.0.0.1")) &&
             openssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "root.pem", "-CAkey",
                           "root.key", "-CAcreateserial", "-days", "2", "-extfile", "server.ext",
                           "-out", "server.pem"}) &&
             openssl(dir, request("stranger", "/CN=127.0.0.1")) &&
             openssl(dir, {"x509", "-req", "-in", "stranger.csr", "-key", "stranger.key", "-days",
                           "2", "-extfile", "server.ext", "-out", "stranger.pem"});
}

QByteArray PrivateCa::read(const QString &name) const
{
    QFile file(m_dir.filePath(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

FrontServer::Tls PrivateCa::server() const
{
    // The server's own certificate comes first and its issuer after it, the order in which TLS
    // presents a chain.
    return {read(QStringLiteral("server.pem")) + read(QStringLiteral("root.pem")),
            read(QStringLiteral("server.key"))};
}

FrontServer::Tls PrivateCa::stranger() const
{
    return {read(QStringLiteral("stranger.pem")), read(QStringLiteral("stranger.key"))};
}

bool PrivateCa::trustInThisProcess() const
{
    GError *error = nullptr;
    GTlsDatabase *database = g_tls_file_database_new(rootFile().toLocal8Bit().constData(), &error);
    if (!database) {
        g_error_free(error);
        return false;
    }
    // The backend keeps a reference of its own, so ours can be dropped. Connections made earlier
    // are not changed; call this before the first one.
    g_tls_backend_set_default_database(g_tls_backend_get_default(), database);
    g_object_unref(database);
    return true;
}
