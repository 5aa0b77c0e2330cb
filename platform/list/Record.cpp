#include "Record.h"

Record::Record(const QVariant &value)
    : m_value(value.metaType() == QMetaType::fromType<QVariantMap>()
                  ? QVariant::fromValue(PlistDictionary::of(value))
                  : value)
{}

bool Record::isDictionary() const
{
    return m_value.metaType() == QMetaType::fromType<PlistDictionary>();
}

const PlistDictionary &Record::dictionary() const
{
    static const PlistDictionary none;
    return isDictionary() ? *static_cast<const PlistDictionary *>(m_value.constData()) : none;
}

QVariant Record::value(const QString &key) const
{
    return dictionary().value(key);
}

QString Record::string(const QString &key) const
{
    const QVariant *found = dictionary().find(key);
    if (!found || found->metaType() != QMetaType::fromType<QString>())
        return {};
    return *static_cast<const QString *>(found->constData());
}

void Record::setValue(const QString &key, const QVariant &value)
{
    if (isDictionary())
        static_cast<PlistDictionary *>(m_value.data())->insert(key, value);
}
