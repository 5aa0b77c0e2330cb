#pragma once

#include <QString>

#include <string>

// A literal search for one text inside others, letter case ignored. Both sides are compared
// after full case folding, so "STRASSE" contains "straße" and "İstanbul" contains "İSTANBUL".
// Nothing in the needle is a pattern: ".*" is looked for as those two characters. Diacritics
// count: "Cafe" is not found in "Café".
//
// An empty needle is found nowhere. An empty search means "no filter" to the user, and it is
// for the caller to drop the filter rather than to ask for every text to contain nothing.
class CaseInsensitiveSearch
{
public:
    explicit CaseInsensitiveSearch(const QString &needle);

    QString needle() const { return m_needle; }
    bool isFoundIn(const QString &text) const;

    static bool contains(const QString &text, const QString &needle);

private:
    QString m_needle;
    std::u16string m_foldedNeedle;
};
