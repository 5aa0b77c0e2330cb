#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// Something handed to Velmora to become a station: a file whose rule gives the URL, or a URL
// as it stands (from the command line, the clipboard or a browser's drag), perhaps with the
// title the browser gave the link.
struct Offer
{
    enum Kind { File, Link };
    Kind kind = File;
    QString text; // the file's path, or the URL
    QString title;

    // The station's name: the file's name, the link's title, or else the link's host.
    QString name() const;

    friend bool operator==(const Offer &, const Offer &) = default;

    // Arguments and paths handed over by a second start: absolute paths, and URLs of a
    // scheme that plays, which are no paths.
    static QList<Offer> fromArguments(const QStringList &arguments);
    // A drop or the clipboard: local files (text/uri-list, a file manager's copy) and links
    // (text/x-moz-url with its titles, text/uri-list, or text holding URLs), in their order.
    static QList<Offer> fromMimeData(const QMimeData *data);

    // An absolute URL of a scheme that the player opens (http, https, icy, mms, rtsp, …),
    // with a host where the scheme needs one, and no longer than a playlist entry may be.
    static bool isStreamUrl(const QString &text);
    // The host of the URL, or the URL itself when it has none.
    static QString hostName(const QString &url);
};
