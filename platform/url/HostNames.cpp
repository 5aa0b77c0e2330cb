/*
 * Resolves a name to its addresses and turns each address back into a machine name, leaving out
 * repeats.
 */
#include "HostNames.h"

#include <netdb.h>
#include <sys/socket.h>

#include <memory>

QStringList HostNames::behind(const QString &name)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // Fixing one socket type keeps the resolver from listing an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name.toUtf8().constData(), nullptr, &hints, &found) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> held(found, freeaddrinfo);

    QStringList names;
    for (const addrinfo *address = found; address; address = address->ai_next) {
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail, so it is skipped instead of being
        // listed as a number.
        if (getnameinfo(address->ai_addr, address->ai_addrlen, host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0)
            continue;
        const QString machine = QString::fromUtf8(host);
        if (!names.contains(machine))
            names.append(machine);
    }
    return names;
}
