#pragma once

#include <QString>
#include <QVariant>

#include <ostream>

// Lets failed expectations show Qt values as text rather than as bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << "QVariant(" << v.metaType().name() << ", \"" << v.toString().toStdString() << "\")";
}
