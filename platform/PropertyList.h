#pragma once

#include <QByteArray>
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

} // namespace PropertyList
