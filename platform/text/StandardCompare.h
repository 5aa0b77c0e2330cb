#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

// The order in which the file browser lists names: the collation of the user's language, with
// runs of digits compared by their value ("Station 2" before "Station 10") and letter case
// ignored. Names the collator holds equal ("Station 02" and "Station 2", "Rock" and "rock")
// are put in plain UTF-16 order, so the order is total and the same on every run.
//
// Copies share one collator and are cheap; comparing is safe from several threads at once.
// The collator is loaded when first needed: names made only of ASCII letters, digits and
// spaces are put in its order without it where the language's collation is the root one for
// them, which spares a start the collator's 1.7 MiB of code and data.
class StandardCompare
{
public:
    // A locale name such as "de_DE" or "sv_SE.UTF-8"; "C", "POSIX" and unknown names give the
    // root collation. Without a name, the user's collation locale is used.
    explicit StandardCompare(const QString &localeName = QString());

    // The ICU locale the collator was asked for ("" for the root collation).
    QString localeName() const { return m_localeName; }

    // Negative, zero or positive as a sorts before, with or after b; zero only when a == b.
    int compare(const QString &a, const QString &b) const;
    bool operator()(const QString &a, const QString &b) const { return compare(a, b) < 0; }

    void sort(QStringList &list) const;

    // The user's collation locale, from LC_ALL, LC_COLLATE or LANG, else Qt's system locale.
    static QString systemLocaleName();

private:
    struct Collation
    {
        std::once_flag loaded;
        std::shared_ptr<const icu::Collator> collator;
    };
    const icu::Collator &collator() const;
    bool plain(const QString &text) const;

    QString m_localeName;
    bool m_rootForPlain = false; // the locale orders plain names as the root collation does
    std::shared_ptr<Collation> m_collation = std::make_shared<Collation>();
};
