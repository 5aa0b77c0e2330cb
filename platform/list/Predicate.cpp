#include "Predicate.h"

#include "CaseInsensitiveSearch.h"
#include "RegularExpression.h"

#include <QHash>
#include <QStringList>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

bool isKey(const QString &word)
{
    auto isLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    if (word.isEmpty() || !isLetter(word.front()))
        return false;
    return std::all_of(word.begin(), word.end(),
                       [&](QChar c) { return isLetter(c) || (c >= u'0' && c <= u'9'); });
}

} // namespace

// One "KEY OP[c] %@" of the format, with its answer for each value already seen.
class Predicate::Term
{
public:
    enum Operator { Matches, Contains };

    Term(const QString &key, Operator op, const QString &argument)
        : m_key(key), m_argument(argument)
    {
        if (op == Matches)
            m_regex.emplace(argument, Qt::CaseInsensitive);
        else
            m_search.emplace(argument);
    }

    const QString &key() const { return m_key; }

    bool evaluate(const QString &value)
    {
        // Records that share one text (the same tag read from the store) are answered by the
        // text's address alone. Each entry holds its text, so the address cannot be reused by
        // another text while it is there. The table keeps every text it takes, up to half
        // its size, so a list with a few hundred tags finds each one there every time.
        const QChar *address = value.constData();
        size_t i = (quintptr(address) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - SeenBits);
        for (; m_seen[i].used; i = (i + 1) % m_seen.size()) {
            if (m_seen[i].value.constData() == address && m_seen[i].value.size() == value.size())
                return m_seen[i].answer;
        }
        const auto known = m_answers.constFind(value);
        bool answer;
        if (known != m_answers.constEnd()) {
            answer = *known;
        } else {
            answer = m_regex ? equalsArgument(value) || m_regex->matches(value)
                             : m_search->isFoundIn(value);
            m_answers.insert(value, answer);
        }
        if (m_seenCount < m_seen.size() / 2) {
            m_seen[i] = {value, answer, true};
            ++m_seenCount;
        }
        return answer;
    }

private:
    // A tag picked from the menu is the menu's own text, so the tag itself always passes,
    // whatever its parentheses or dots would mean as a pattern ("80s (UK)").
    bool equalsArgument(const QString &value) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const int order = u_strCaseCompare(
            reinterpret_cast<const char16_t *>(value.constData()), int32_t(value.size()),
            reinterpret_cast<const char16_t *>(m_argument.constData()), int32_t(m_argument.size()),
            U_FOLD_CASE_DEFAULT, &status);
        return U_SUCCESS(status) && order == 0;
    }

    static constexpr int SeenBits = 10;
    struct Seen
    {
        QString value;
        bool answer = false;
        bool used = false;
    };

    QString m_key;
    QString m_argument;
    std::optional<RegularExpression> m_regex;
    std::optional<CaseInsensitiveSearch> m_search;
    QHash<QString, bool> m_answers;
    std::vector<Seen> m_seen = std::vector<Seen>(size_t(1) << SeenBits);
    size_t m_seenCount = 0;
};

struct Predicate::Data
{
    QString format;
    QString argument;
    std::vector<Term> terms;
};

Predicate::Predicate(const QString &format, const QString &argument)
{
    auto data = std::make_shared<Data>();
    data->format = format;
    data->argument = argument;

    // KEY OP[c] %@ [OR KEY OP[c] %@]...
    const QStringList words = format.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() % 4 != 3)
        return;
    for (qsizetype i = 0; i < words.size(); i += 4) {
        if (i > 0 && words[i - 1] != QLatin1String("OR"))
            return;
        const QString &op = words[i + 1];
        if (!isKey(words[i]) || words[i + 2] != QLatin1String("%@"))
            return;
        if (op == QLatin1String("MATCHES[c]"))
            data->terms.emplace_back(words[i], Term::Matches, argument);
        else if (op == QLatin1String("CONTAINS[c]"))
            data->terms.emplace_back(words[i], Term::Contains, argument);
        else
            return;
    }
    m_data = std::move(data);
}

QStringList Predicate::keys() const
{
    QStringList keys;
    if (m_data) {
        for (const Term &term : m_data->terms)
            if (!keys.contains(term.key()))
                keys.append(term.key());
    }
    return keys;
}

QString Predicate::format() const
{
    return m_data ? m_data->format : QString();
}

QString Predicate::argument() const
{
    return m_data ? m_data->argument : QString();
}

// find(key) gives the record's value for the key, or null.
template <typename Find> bool Predicate::matches(Find find) const
{
    if (!m_data)
        return false;
    for (Term &term : m_data->terms) {
        const QVariant *value = find(term.key());
        if (value && value->typeId() == QMetaType::QString &&
            term.evaluate(*static_cast<const QString *>(value->constData())))
            return true;
    }
    return false;
}

bool Predicate::evaluate(const QVariantMap &record) const
{
    return matches([&record](const QString &key) -> const QVariant * {
        const auto it = record.constFind(key);
        return it == record.constEnd() ? nullptr : &*it;
    });
}

bool Predicate::evaluate(const PlistDictionary &record) const
{
    return matches([&record](const QString &key) { return record.find(key); });
}

bool Predicate::evaluate(const QString &key, const QString &value) const
{
    if (!m_data)
        return false;
    for (Term &term : m_data->terms) {
        if (term.key() == key && term.evaluate(value))
            return true;
    }
    return false;
}
