/*
 * Decides whether the product site offers a newer version that the running system can use.
 * offeredVersion() reads the manifest and hands its bytes to newerVersion(), which makes the whole
 * decision; run() and announcesNewer() test that result for emptiness. An empty string thus stands
 * for "no", whether the read gave nothing, the manifest was malformed or no newer version was
 * found.
 */
#include "UpdateCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <limits>

UpdateCheck::UpdateCheck(QString siteUrl, QString bundleName, QString runningVersion,
                         OperatingSystem::Version system, UrlReader reader)
    : m_siteUrl(std::move(siteUrl)), m_bundleName(std::move(bundleName)),
      m_runningVersion(std::move(runningVersion)), m_system(system), m_reader(std::move(reader))
{}

bool UpdateCheck::run(const std::atomic_bool *cancel) const
{
    return !offeredVersion(cancel).isEmpty();
}

QString UpdateCheck::offeredVersion(const std::atomic_bool *cancel) const
{
    const QByteArray manifest = m_reader.read(manifestUrl(), cancel);
    return manifest.isEmpty() ? QString() : newerVersion(manifest);
}

bool UpdateCheck::announcesNewer(const QByteArray &manifest) const
{
    return !newerVersion(manifest).isEmpty();
}

QString UpdateCheck::newerVersion(const QByteArray &manifest) const
{
    const QJsonDocument document = QJsonDocument::fromJson(manifest);
    // Bytes that do not parse give a null document, which is no array, so they end here too.
    if (!document.isArray())
        return {};

    // The first entry with our name decides alone, whatever it says. Anything shaped other
    // than the site publishes ends the check, as a failed read would.
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return {};
        const QJsonObject entry = value.toObject();
        const QJsonValue name = entry.value(QLatin1String("name"));
        // An entry without a name is passed over, but one whose name is not a string ends the
        // search, even if ours would follow.
        if (name.isUndefined())
            continue;
        if (!name.isString())
            return {};
        if (name.toString() != m_bundleName)
            continue;

        // Stays 0 when "dots" is missing, so such an entry sets no minimum system.
        qint64 required = 0;
        const QJsonValue dots = entry.value(QLatin1String("dots"));
        if (!dots.isUndefined()) {
            if (!dots.isString())
                return {};
            const QStringList parts = dots.toString().split(QLatin1Char('.'));
            // A lone "11" is refused, while in "10.15.4" the third part is ignored.
            if (parts.size() < 2)
                return {};
            // Saturating keeps an absurd "dots" from overflowing; it simply requires too much.
            const qint64 limit = std::numeric_limits<qint64>::max() / 200;
            // With both parts within max / 200, major * 100 takes at most half the range, so
            // adding minor cannot overflow.
            const qint64 major = std::clamp(integerValue(parts[0]), -limit, limit);
            const qint64 minor = std::clamp(integerValue(parts[1]), -limit, limit);
            required = major * 100 + minor;
        }
        // Same scale as required: system 10.15 gives 1015 and passes "10.9", which gives 1009. The
        // order holds while minor numbers stay below 100.
        const qint64 system = qint64(m_system.major) * 100 + m_system.minor;
        if (system < required)
            return {};

        const QJsonValue vers = entry.value(QLatin1String("vers"));
        if (!vers.isString())
            return {};
        // Character by character, as the site's versions have always been compared: 1.10 is
        // before 1.9.
        if (QString::compare(m_runningVersion, vers.toString(), Qt::CaseSensitive) < 0)
            return vers.toString();
        return {};
    }
    return {};
}

QUrl UpdateCheck::manifestUrl() const
{
    // The file name is appended as it is, so the site address has to bring its own closing slash.
    return QUrl(m_siteUrl + QLatin1String("xapp.json"));
}

QUrl UpdateCheck::productPage() const
{
    return QUrl(m_siteUrl + pageName(m_bundleName) + QLatin1String(".html"));
}

QString UpdateCheck::pageName(const QString &bundleName)
{
    // Lower-case first: a capital may lower-case to a letter plus a combining mark, and both
    // stay.
    const QString lower = bundleName.toLower();
    QString name;
    // Goes by whole code points, since the halves of a surrogate pair would each be classed as
    // surrogates and dropped.
    for (const char32_t c : lower.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            name.append(QChar::fromUcs4(c));
            break;
        default:
            break;
        }
    }
    return name;
}

qint64 UpdateCheck::integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tests before multiplying, so the product cannot overflow. Once value reaches max,
        // further digits leave it there, and negating max still fits in a qint64.
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return negative ? -value : value;
}
