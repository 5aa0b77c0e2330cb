/*
 * Gives access by key to a value expected to be a QVariantMap. Any other value is kept whole: it
 * reads as having no keys and comes back unchanged from toVariant().
 */
#include "platform/Record.h"

Record::Record(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        m_dictionary = value.toMap();
    } else {
        m_isDictionary = false;
        m_other = value;
    }
}

QVariant Record::value(const QString &key) const
{
    return m_dictionary.value(key);
}

QString Record::string(const QString &key) const
{
    const auto it = m_dictionary.constFind(key);
    // Nothing is converted: a number under the key gives an empty string.
    if (it == m_dictionary.constEnd() || it->metaType() != QMetaType::fromType<QString>())
        return {};
    return it->toString();
}

void Record::setValue(const QString &key, const QVariant &value)
{
    if (m_isDictionary)
        m_dictionary.insert(key, value);
}

QVariant Record::toVariant() const
{
    return m_isDictionary ? QVariant(m_dictionary) : m_other;
}
