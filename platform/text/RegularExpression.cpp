/*
 * Runs an ICU matcher over QString text. The constructor compiles the pattern and keeps the
 * matcher only if that succeeds; a null matcher later sends matches() to a literal comparison and
 * makes firstMatch() give up at once. Otherwise both bind their text through reset() before
 * running the matcher, so neither depends on where the previous call left it.
 */
#include "RegularExpression.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

RegularExpression::RegularExpression(const QString &pattern, Qt::CaseSensitivity cs)
    : m_pattern(pattern), m_cs(cs), m_input(std::make_unique<icu::UnicodeString>())
{
    const uint32_t flags = cs == Qt::CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(pattern.constData()),
                                    int32_t(pattern.size()));
    auto matcher = std::make_unique<icu::RegexMatcher>(source, flags, status);
    if (U_SUCCESS(status))
        m_matcher = std::move(matcher);
}

// Defined here because the header only forward-declares the ICU classes, and a unique_ptr needs
// the complete type to delete what it holds.
RegularExpression::~RegularExpression() = default;
RegularExpression::RegularExpression(RegularExpression &&other) noexcept = default;
RegularExpression &RegularExpression::operator=(RegularExpression &&other) noexcept = default;

// Changes shared state although const. The alias points into the caller's string, so it holds only
// for the call in progress; the next call rebinds it before reading.
void RegularExpression::reset(const QString &text) const
{
    // A read-only alias of the QString's own UTF-16: the text is not copied.
    m_input->setTo(false, reinterpret_cast<const char16_t *>(text.constData()),
                   int32_t(text.size()));
    m_matcher->reset(*m_input);
}

bool RegularExpression::matches(const QString &text) const
{
    if (!m_matcher) {
        if (m_cs == Qt::CaseSensitive)
            return text == m_pattern;
        UErrorCode status = U_ZERO_ERROR;
        const int order = u_strCaseCompare(
            reinterpret_cast<const char16_t *>(text.constData()), int32_t(text.size()),
            reinterpret_cast<const char16_t *>(m_pattern.constData()), int32_t(m_pattern.size()),
            U_FOLD_CASE_DEFAULT, &status);
        return U_SUCCESS(status) && order == 0;
    }
    reset(text);
    UErrorCode status = U_ZERO_ERROR;
    const bool matched = m_matcher->matches(status);
    return U_SUCCESS(status) && matched;
}

QString RegularExpression::firstMatch(const QString &text) const
{
    if (!m_matcher)
        return QString();
    reset(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!m_matcher->find(0, status) || U_FAILURE(status))
        return QString();
    // ICU counts in UTF-16 units, as QString does, so the offsets need no conversion: "[0-9]+" in
    // "ab12" gives start 2 and end 4, a slice of 2.
    const int32_t start = m_matcher->start(status);
    const int32_t end = m_matcher->end(status);
    if (U_FAILURE(status))
        return QString();
    // An empty match is still a match: give an empty string that is not null.
    return QString(text.constData() + start, end - start);
}
