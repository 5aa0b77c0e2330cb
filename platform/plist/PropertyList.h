#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QMetaType>
#include <QVariant>

// A UID of a binary property list: the object references of keyed archives.
struct PlistUid
{
    quint64 value = 0;
    friend bool operator==(const PlistUid &, const PlistUid &) = default;
};
Q_DECLARE_METATYPE(PlistUid)

// Property lists in Apple's XML and binary forms. Values are QVariant:
// QString, qint64 (quint64 above the signed range), double, bool, QDateTime (UTC),
// QByteArray (data), QVariantList (array), QVariantMap or PlistDictionary (dictionary) and
// PlistUid.
// Readers never throw and never trust their input: a malformed document gives an
// invalid QVariant.
namespace PropertyList {

enum class Format { Xml, Binary };

// Dictionaries are read as QVariantMap, or as the compact PlistDictionary that a long list
// of records is better kept in.
enum class Dictionaries { Maps, Compact };

// Either form, told apart by the binary magic "bplist00".
QVariant read(const QByteArray &bytes, Format *format = nullptr,
              Dictionaries dictionaries = Dictionaries::Maps);
// As much of a damaged document as can be trusted: a value that cannot be read is left
// out of its array, or out of its dict with its key, and a document cut short gives what
// came before the cut. leftOut counts the values left out. A document past the expansion
// bounds below gives nothing here either.
QVariant readSalvaging(const QByteArray &bytes, qsizetype *leftOut,
                       Dictionaries dictionaries = Dictionaries::Maps);
QVariant readXml(const QByteArray &bytes, Dictionaries dictionaries = Dictionaries::Maps);
QVariant readBinary(const QByteArray &bytes, Dictionaries dictionaries = Dictionaries::Maps);

QByteArray writeXml(const QVariant &value);
QByteArray writeBinary(const QVariant &value);

// Whether two values are the same property list: integers compare by value whatever
// their C++ type, reals by their bits (though any NaN equals any NaN), dates to the
// millisecond, and a dict or array when every member does. Unlike QVariant's ==, a
// string never equals a number.
bool equal(const QVariant &a, const QVariant &b);

// What a value is as a property list; every other QVariant type is Other, which the
// writers write as its text.
enum class Kind { Integer, Real, Bool, String, Date, Data, Array, Dict, Uid, Other };
Kind kindOf(const QVariant &value);
// An Integer held unsigned, which may lie above the signed range.
bool isUnsigned(const QVariant &value);

// Deeper documents are refused rather than risking the stack.
constexpr int MaxDepth = 512;

// A binary document may give one object to many references, and the writers and every
// walk over the tree meet it once per reference: a few hundred bytes can stand for more
// values than memory holds. A document is refused when its values, counted over every
// reference, pass either bound. A store of 2,000,000 stations holds about 10 million
// values and 200 million characters.
constexpr quint64 MaxExpandedValues = quint64(32) << 20;
// Characters (UTF-16 units) of strings and keys, and bytes of data.
constexpr quint64 MaxExpandedText = quint64(512) << 20;
struct Expanded
{
    quint64 values = 0;
    quint64 text = 0;
    bool within() const { return values <= MaxExpandedValues && text <= MaxExpandedText; }
};
// A value's size counted over every reference, as the bounds count it; found without
// expanding anything, since shared containers are measured once.
Expanded expandedSize(const QVariant &value);
// What a container, string or data value shares with its copies, by which copies are
// told apart from values that are merely equal. Null data for an empty value and for
// every other kind.
struct Identity
{
    const void *data = nullptr;
    qsizetype size = 0;
    friend bool operator==(const Identity &, const Identity &) = default;
    friend size_t qHash(const Identity &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.data, key.size);
    }
};
Identity identity(const QVariant &value);

} // namespace PropertyList
