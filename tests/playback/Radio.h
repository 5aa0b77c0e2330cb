#pragma once

#include "Station.h"

#include <QLatin1Char>
#include <QUrl>
#include <QVariantMap>

// A station of the tag "Rock" with no marker, as the store keeps it.
inline QVariantMap radio(const QString &name, const QString &uris)
{
    return {{Station::Name, name},
            {Station::Uris, uris},
            {Station::Kind, QStringLiteral("Rock")},
            {Station::Stat, QString()}};
}

// The request target of a loopback URL, as the server saw it.
inline QString target(const QString &url)
{
    return QUrl(url).path() + QLatin1Char('?') + QUrl(url).query();
}
