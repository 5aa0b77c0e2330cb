#include "CaseInsensitiveSearch.h"

#include <QVarLengthArray>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string_view>

namespace {

// Full case folding, written to `folded`. Folding can lengthen a text ("ß" -> "ss"), so a
// buffer that is too short is grown to the size ICU asks for and the folding done again.
template <qsizetype N>
std::u16string_view fold(const QString &text, QVarLengthArray<char16_t, N> &folded)
{
    const auto *source = reinterpret_cast<const char16_t *>(text.constData());
    folded.resize(std::max<qsizetype>(text.size(), 1));
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = u_strFoldCase(folded.data(), int32_t(folded.size()), source,
                                   int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        folded.resize(length);
        status = U_ZERO_ERROR;
        length = u_strFoldCase(folded.data(), int32_t(folded.size()), source, int32_t(text.size()),
                               U_FOLD_CASE_DEFAULT, &status);
    }
    if (U_FAILURE(status))
        return {};
    return std::u16string_view(folded.data(), size_t(length));
}

} // namespace

CaseInsensitiveSearch::CaseInsensitiveSearch(const QString &needle) : m_needle(needle)
{
    QVarLengthArray<char16_t, 64> folded;
    m_foldedNeedle = fold(needle, folded);
}

bool CaseInsensitiveSearch::isFoundIn(const QString &text) const
{
    if (m_foldedNeedle.empty())
        return false;
    QVarLengthArray<char16_t, 256> folded;
    return fold(text, folded).find(m_foldedNeedle) != std::u16string_view::npos;
}

bool CaseInsensitiveSearch::contains(const QString &text, const QString &needle)
{
    return CaseInsensitiveSearch(needle).isFoundIn(text);
}
