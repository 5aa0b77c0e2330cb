#pragma once

#include "Bundle.h"
#include "OperatingSystem.h"
#include "UrlReader.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

// The question asked once per start: does the product site announce a newer version of this
// application that the running system can run? A value type, so that a background task can
// take its own copy; run() touches nothing else and may be called from any thread.
class UpdateCheck
{
public:
    explicit UpdateCheck(QString siteUrl = QStringLiteral(VELMORA_SITE_URL),
                         QString bundleName = Bundle::name(),
                         QString runningVersion = Bundle::shortVersion(),
                         OperatingSystem::Version system = OperatingSystem::version(),
                         UrlReader reader = UrlReader());

    // Reads the manifest and decides. Every failure is a plain "no".
    bool run(const std::atomic_bool *cancel = nullptr) const;
    // The same, giving the newer version on offer; empty for "no".
    QString offeredVersion(const std::atomic_bool *cancel = nullptr) const;

    // The decision on manifest bytes already read, and the version it offers.
    bool announcesNewer(const QByteArray &manifest) const;
    QString newerVersion(const QByteArray &manifest) const;

    QUrl manifestUrl() const;
    QUrl productPage() const;

    // The bundle name lower-cased, keeping only letters, marks and numbers: "My Radio 2" gives
    // "myradio2".
    static QString pageName(const QString &bundleName);
    // The leading integer of a text: optional blanks and sign, then digits; 0 when there are
    // none. "13abc" is 13, " -2" is -2, "x1" is 0.
    static qint64 integerValue(const QString &text);

private:
    QString m_siteUrl;
    QString m_bundleName;
    QString m_runningVersion;
    OperatingSystem::Version m_system;
    UrlReader m_reader;
};
