#pragma once

#include <QString>
#include <QStringList>

// Names of the machines behind a host name, as the system's resolver gives them: the name's
// addresses, each looked up again for the name it belongs to. Services that publish their
// mirrors as the addresses of one name are found this way and then reached by their own names,
// which their certificates carry. Blocks while the resolver works: for background threads.
namespace HostNames {

// Each machine's name once, in the resolver's order; empty when nothing was found.
QStringList behind(const QString &name);

} // namespace HostNames
