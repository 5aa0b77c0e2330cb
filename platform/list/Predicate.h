#pragma once

#include "PlistDictionary.h"

#include <QString>
#include <QVariantMap>

#include <memory>

// A filter over records, built from a format with one argument:
//   kind MATCHES[c] %@                    the whole value equals the argument or matches it as
//                                         a regular expression, letter case ignored both ways
//                                         (RegularExpression)
//   head CONTAINS[c] %@ OR body CONTAINS[c] %@
//                                         the value contains the argument, letter case
//                                         ignored (CaseInsensitiveSearch)
// Terms are "KEY OP[c] %@" joined by OR; KEY is letters, digits and '_', not starting with a
// digit; the argument stands for every %@. Any other format gives an invalid predicate:
// isValid() is false and it matches nothing.
//
// A record matches when any term does. A term never matches a record without its key, nor a
// value that is not a string.
//
// Each term remembers its answer for every value it has seen, so a filter run over many
// records with few distinct values matches each value once. That memory is not guarded:
// use a predicate, and its copies, on the main thread only. Copies share the terms and what
// they remember, and are cheap.
class Predicate
{
public:
    Predicate() = default; // invalid
    Predicate(const QString &format, const QString &argument);

    bool isValid() const { return m_data != nullptr; }
    QString format() const;
    QString argument() const;
    // The keys its terms read, each once; none for an invalid predicate.
    QStringList keys() const;

    bool evaluate(const QVariantMap &record) const;
    bool evaluate(const PlistDictionary &record) const;
    // The record holding just this key and value, without building one: for a filter that
    // already has the value at hand.
    bool evaluate(const QString &key, const QString &value) const;

private:
    template <typename Find> bool matches(Find find) const;

    class Term;
    struct Data;
    std::shared_ptr<Data> m_data;
};
