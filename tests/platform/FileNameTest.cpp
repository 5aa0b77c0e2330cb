#include "FileName.h"

#include "QtPrinters.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Every byte string comes back as it went in, and what is valid UTF-8 reads as UTF-8.
TEST(FileName, CarriesEveryByteOfAName)
{
    struct Case
    {
        QByteArray bytes;
        QString shown;
    };
    const QList<Case> cases{
        {"Radio.m3u", u"Radio.m3u"_qs},
        {"Caf\xc3\xa9 \xf0\x9f\x8e\xb5.pls", QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x8e\xb5.pls")},
        // U+1F4FB, whose second half lies in the range that carries bytes
        {"\xf0\x9f\x93\xbb Radio", QString::fromUtf8("\xf0\x9f\x93\xbb Radio")},
        {"Caf\xe9.pls", u"Caf\ufffd.pls"_qs},                 // Latin-1
        {"\xc0\xaf", u"\ufffd\ufffd"_qs},                     // overlong '/'
        {"\xed\xa0\x80x", u"\ufffd\ufffd\ufffdx"_qs},         // an encoded surrogate
        {"ab\xe2\x82", u"ab\ufffd\ufffd"_qs},                 // cut short at the end
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"_qs}, // above U+10FFFF
        {"\xff\xfe", u"\ufffd\ufffd"_qs},
        {"", u""_qs},
    };
    for (const Case &c : cases) {
        const QString name = FileName::decode(c.bytes);
        EXPECT_EQ(FileName::encode(name), c.bytes) << c.bytes.toHex().constData();
        EXPECT_EQ(FileName::displayed(name), c.shown) << c.bytes.toHex().constData();
    }
}

} // namespace
