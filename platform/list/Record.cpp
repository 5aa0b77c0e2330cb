#include "Record.h"

Record::Record(const QVariant &value)
    : m_value(value.metaType() == QMetaType::fromType<QVariantMap>()
                  ? QVariant::fromValue(PlistDictionary::of(value))
                  : value),
      m_dictionary(m_value.metaType() == QMetaType::fromType<PlistDictionary>())
{}

const PlistDictionary &Record::none()
{
    static const PlistDictionary empty;
    return empty;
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
