/*
 * Finds the first link in a text and returns it in a form ready to open. Three searches run over
 * the whole text, for a URL with a scheme, a bare www host and a mail address, and the match that
 * begins earliest wins. Each search passes over candidates that fail its checks and goes on behind
 * them; what it accepts is percent-encoded where it is not ASCII.
 */
#include "LinkDetector.h"

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool isSchemeChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'+' || c == u'-' || c == u'.';
}

// Where a link stops: white space, control characters, quotes and angle brackets (which is
// how links sit in markup such as <ref href="…"/> and in quoted text).
bool endsLink(QChar c)
{
    // Other_Format covers invisible marks such as the zero-width space U+200B, which isSpace()
    // does not report.
    if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
        return true;
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case u'`':
    case u'<':
    case u'>':
    case 0x00AB: // « »
    case 0x00BB:
    case 0x2018: // ‘ ’ “ ”
    case 0x2019:
    case 0x201C:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

bool isHostChar(QChar c)
{
    // Everything from 0x80 up counts, so that international names such as "münchen.de" pass.
    return isAsciiAlnum(c) || c == u'-' || c == u'.' || c.unicode() >= 0x80;
}

bool isMailLocalChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

qsizetype linkEnd(const QString &text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && !endsLink(text.at(end)))
        ++end;
    return end;
}

// Sentence punctuation after a link belongs to the sentence; a closing bracket belongs to the
// link only when the link opened it, as in a wiki address "…/Jazz_(genre)".
qsizetype trimTrailing(const QString &text, qsizetype begin, qsizetype end)
{
    static constexpr char16_t Opening[] = {u'(', u'[', u'{'};
    static constexpr char16_t Closing[] = {u')', u']', u'}'};
    qsizetype balance[3] = {0, 0, 0}; // closing minus opening, counted once
    for (qsizetype i = begin; i < end; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (text.at(i) == Opening[k])
                --balance[k];
            else if (text.at(i) == Closing[k])
                ++balance[k];
        }
    }
    while (end > begin) {
        const QChar last = text.at(end - 1);
        if (QStringView(u".,;:!?").contains(last)) {
            --end;
            continue;
        }
        int k = 0;
        while (k < 3 && last != Closing[k])
            ++k;
        if (k < 3 && balance[k] > 0) {
            --balance[k];
            --end;
            continue;
        }
        break;
    }
    return end;
}

// ASCII is copied as it stands, so a "%20" already in the link is not encoded twice; "é" becomes
// "%C3%A9".
QString encoded(QStringView link)
{
    QString out;
    out.reserve(link.size());
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar c = link.at(i);
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        // A lone surrogate has no UTF-8 form; it leaves the link as U+FFFD does.
        const qsizetype length =
            c.isHighSurrogate() && i + 1 < link.size() && link.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray utf8 = link.sliced(i, length).toUtf8();
        out.append(QString::fromLatin1(utf8.toPercentEncoding()));
        // The loop itself steps over one unit; a surrogate pair needs one more.
        i += length - 1;
    }
    return out;
}

struct Found
{
    // Stays -1 when nothing was found, which firstLink() tests.
    qsizetype begin = -1;
    QString link;
};

// "scheme://rest": the scheme begins with a letter and is not the tail of a longer word.
Found absoluteUrl(const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype marker = text.indexOf(QStringLiteral("://"), from);
        if (marker < 0)
            return {};
        from = marker + 1;
        qsizetype begin = marker;
        while (begin > 0 && isSchemeChar(text.at(begin - 1)))
            --begin;
        while (begin < marker && !isAsciiLetter(text.at(begin)))
            ++begin;
        if (begin == marker)
            continue;
        const qsizetype end = trimTrailing(text, begin, linkEnd(text, marker + 3));
        if (end <= marker + 3)
            continue;
        return {begin, encoded(QStringView(text).sliced(begin, end - begin))};
    }
}

// "www.host…" at the start of a word.
Found wwwHost(const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype begin = text.indexOf(QStringLiteral("www."), from, Qt::CaseInsensitive);
        if (begin < 0)
            return {};
        from = begin + 1;
        if (begin > 0) {
            const QChar before = text.at(begin - 1);
            if (isHostChar(before) || before == u'/' || before == u'@' || before == u':')
                continue;
        }
        const qsizetype end = trimTrailing(text, begin, linkEnd(text, begin + 4));
        // The length test comes first, as it guarantees that the character at begin + 4 exists.
        if (end <= begin + 4 || !isHostChar(text.at(begin + 4)) || text.at(begin + 4) == u'.')
            continue;
        return {begin,
                QStringLiteral("http://") + encoded(QStringView(text).sliced(begin, end - begin))};
    }
}

// local@host.tld, the top-level domain at least two letters.
Found mailAddress(const QString &text)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(u'@', from);
        if (at < 0)
            return {};
        from = at + 1;
        qsizetype begin = at;
        while (begin > 0 && isMailLocalChar(text.at(begin - 1)))
            --begin;
        while (begin < at && text.at(begin) == u'.')
            ++begin;
        qsizetype end = at + 1;
        while (end < text.size() && isHostChar(text.at(end)))
            ++end;
        while (end > at + 1 && (text.at(end - 1) == u'.' || text.at(end - 1) == u'-'))
            --end;
        if (begin == at || end == at + 1)
            continue;
        const QStringView host = QStringView(text).sliced(at + 1, end - at - 1);
        const qsizetype dot = host.lastIndexOf(u'.');
        // Refuses a host without a dot, and a last label under two characters: for "b.c" the label
        // length is 3 - 1 - 1 = 1.
        if (dot <= 0 || host.size() - dot - 1 < 2)
            continue;
        bool letters = true;
        for (QChar c : host.sliced(dot + 1))
            letters = letters && (isAsciiLetter(c) || c.unicode() >= 0x80);
        if (!letters)
            continue;
        return {begin,
                QStringLiteral("mailto:") + encoded(QStringView(text).sliced(begin, end - begin))};
    }
}

} // namespace

QString LinkDetector::firstLink(const QString &text)
{
    Found first;
    // The comparison is strict, so of two matches with the same start the one listed earlier
    // stays. With no match the result is a null string.
    for (const Found &found : {absoluteUrl(text), wwwHost(text), mailAddress(text)}) {
        if (found.begin >= 0 && (first.begin < 0 || found.begin < first.begin))
            first = found;
    }
    return first.link;
}
