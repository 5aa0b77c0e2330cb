#include "Offer.h"

#include "DroppedFile.h"
#include "FileName.h"
#include "LinkDetector.h"
#include "Playlist.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace {

// The schemes GStreamer's sources take in a Debian install (soup, rtsp, mms, rtmp, udp,
// srt, file); "icy" and "icyx" are how some directories write Shoutcast streams.
const QStringList NetworkSchemes = {
    QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("icy"),
    QStringLiteral("icyx"),  QStringLiteral("mms"),   QStringLiteral("mmsh"),
    QStringLiteral("mmst"),  QStringLiteral("mmsu"),  QStringLiteral("rtsp"),
    QStringLiteral("rtspt"), QStringLiteral("rtsph"), QStringLiteral("rtsps"),
    QStringLiteral("rtmp"),  QStringLiteral("rtmps"), QStringLiteral("udp"),
    QStringLiteral("srt"),
};

bool isWebUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QStringList lines(const QString &text)
{
    QString joined = text;
    joined.replace(u'\r', u'\n');
    return joined.split(u'\n', Qt::SkipEmptyParts);
}

// A URL of the drag or the clipboard: a local file to read, or a stream to add as it is.
void appendUrl(QList<Offer> &offers, const QUrl &url, const QString &title = QString())
{
    if (url.isLocalFile()) {
        // The path's own bytes, which need not be UTF-8: Qt's decoding would replace those
        // that are not.
        const QByteArray bytes =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        offers.append({Offer::File, FileName::decode(bytes), QString()});
        return;
    }
    const QString text = QString::fromLatin1(url.toEncoded());
    if (Offer::isStreamUrl(text))
        offers.append({Offer::Link, text, title.trimmed()});
}

// Firefox writes its links as UTF-16 "URL\ntitle" pairs, other programs as UTF-8.
QString mozText(const QByteArray &bytes)
{
    if (bytes.size() % 2 == 0 && bytes.contains('\0')) {
        const bool bigEndian = bytes.startsWith("\xfe\xff") || (!bytes.isEmpty() && !bytes[0]);
        QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        return text;
    }
    return QString::fromUtf8(bytes);
}

} // namespace

QString Offer::name() const
{
    if (kind == File)
        return DroppedFile::name(text);
    return title.isEmpty() ? hostName(text) : title;
}

QList<Offer> Offer::fromArguments(const QStringList &arguments)
{
    QList<Offer> offers;
    for (const QString &argument : arguments) {
        if (!argument.startsWith(u'/') && isStreamUrl(argument))
            offers.append({Link, argument, QString()});
        else
            offers.append({File, argument, QString()});
    }
    return offers;
}

QList<Offer> Offer::fromMimeData(const QMimeData *data)
{
    QList<Offer> offers;
    if (!data)
        return offers;
    static const QString MozUrl = QStringLiteral("text/x-moz-url");
    static const QString GnomeFiles = QStringLiteral("x-special/gnome-copied-files");
    if (data->hasFormat(MozUrl)) {
        const QStringList parts = mozText(data->data(MozUrl)).split(u'\n');
        for (qsizetype i = 0; i < parts.size(); i += 2) {
            const QString url = parts.at(i).trimmed();
            if (!url.isEmpty())
                appendUrl(offers, QUrl(url), i + 1 < parts.size() ? parts.at(i + 1) : QString());
        }
        if (!offers.isEmpty())
            return offers;
    }
    if (data->hasUrls()) {
        for (const QUrl &url : data->urls())
            appendUrl(offers, url);
        if (!offers.isEmpty())
            return offers;
    }
    if (data->hasFormat(GnomeFiles)) {
        // "copy" or "cut", then one file URL a line.
        const QStringList parts = lines(QString::fromUtf8(data->data(GnomeFiles)));
        for (qsizetype i = 1; i < parts.size(); ++i)
            appendUrl(offers, QUrl(parts.at(i).trimmed()));
        if (!offers.isEmpty())
            return offers;
    }
    if (data->hasText()) {
        // A line that is a stream URL is taken whole; else a web link written in the line.
        for (const QString &line : lines(data->text())) {
            const QString trimmed = line.trimmed();
            if (isStreamUrl(trimmed)) {
                offers.append({Link, trimmed, QString()});
                continue;
            }
            const QString link = LinkDetector::firstLink(line);
            if (isWebUrl(link) && isStreamUrl(link))
                offers.append({Link, link, QString()});
        }
    }
    return offers;
}

bool Offer::isStreamUrl(const QString &text)
{
    if (text.isEmpty() || text.size() > Playlist::MaxUrlLength)
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file")
        return url.path().startsWith(u'/');
    return NetworkSchemes.contains(scheme) && !url.host().isEmpty();
}

QString Offer::hostName(const QString &url)
{
    const QString host = QUrl(url).host();
    return host.isEmpty() ? url : host;
}
