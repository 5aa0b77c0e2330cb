#pragma once

#include <QString>

#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
class UnicodeString;
U_NAMESPACE_END

// A regular expression in ICU's syntax, compiled once and matched many times.
//
// With Qt::CaseInsensitive letter case is ignored and diacritics are not: "Rock" matches "ROCK"
// but "Cafe" does not match "Café". '.' never matches a line terminator (LF, VT, FF, CR, NEL,
// LS, PS), so a search stops at the end of its line.
//
// A pattern that ICU cannot compile does not fail: matches() then compares the whole text with
// the pattern as a literal (ignoring case by full case folding when asked to), so a filter
// built from a name such as "80s (UK" still finds that name. firstMatch() finds nothing.
//
// The compiled matcher is kept and reused by every call, so an object must not be used from
// two threads at once; give each thread its own.
class RegularExpression
{
public:
    explicit RegularExpression(const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    ~RegularExpression();
    RegularExpression(RegularExpression &&other) noexcept;
    RegularExpression &operator=(RegularExpression &&other) noexcept;

    QString pattern() const { return m_pattern; }
    Qt::CaseSensitivity caseSensitivity() const { return m_cs; }
    bool isValid() const { return m_matcher != nullptr; }

    // Whether the whole text matches, anchored at both ends.
    bool matches(const QString &text) const;

    // The first part of the text that matches, or a null QString when nothing does.
    QString firstMatch(const QString &text) const;

private:
    void reset(const QString &text) const;

    QString m_pattern;
    Qt::CaseSensitivity m_cs;
    std::unique_ptr<icu::RegexMatcher> m_matcher;
    // The matcher keeps a reference to its input, so the alias of the text being matched lives
    // here rather than on the stack of one call, and on the heap so that a move keeps it put.
    std::unique_ptr<icu::UnicodeString> m_input;
};
