#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// The bytes of a file in the fixtures folder of the subsystem under test; a missing fixture
// fails the test.
inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}
