/*
 * Converts file names between raw bytes and QString, and reads small files by such names. decode()
 * copies valid UTF-8 in runs and turns each other byte into one code unit from 0xDC80 to 0xDCFF;
 * encode() finds those units with isCarriedByte() and turns them back. readRegularFile() passes
 * its path through encode(), so the system gets the carried bytes rather than a substitute.
 */
#include "FileName.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Added to the byte's value: 0xE9 is carried as 0xDCE9. Bytes below 0x80 are valid on their own,
// so carried units start at 0xDC80.
constexpr char16_t Escape = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
qsizetype sequenceLength(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    // Bounds for the second byte only. Some lead bytes narrow them to shut out overlong forms and
    // values above U+10FFFF; later bytes may be anything from 0x80 to 0xBF.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        // Otherwise the bytes ED B3 A9 would read as U+DCE9, the same unit that carries the byte
        // 0xE9. Refused here, they are carried as three separate units.
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return length;
}

// A carried byte is a lone low surrogate in the escape range; the same code unit after a high
// surrogate is the second half of a character beyond the BMP (an emoji, say).
bool isCarriedByte(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= Escape + 0x80 && c <= Escape + 0xFF && (i == 0 || !name[i - 1].isHighSurrogate());
}

} // namespace

QString FileName::decode(const QByteArray &bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype run = i;
        qsizetype length = 0;
        // For the bytes of "caf", 0xE9 and ".txt", the run stops after "caf" because "." can't
        // follow 0xE9. That byte is carried alone and the next run takes ".txt".
        while (run < bytes.size() && (length = sequenceLength(bytes, run)) > 0)
            run += length;
        name += QString::fromUtf8(bytes.constData() + i, run - i);
        if (run < bytes.size()) {
            // Where char is signed, 0xE9 is -23 and would give 0xDBE9 without the cast.
            name += QChar(char16_t(Escape + static_cast<unsigned char>(bytes[run])));
            ++run;
        }
        i = run;
    }
    return name;
}

QByteArray FileName::encode(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype i = 0;
    while (i < name.size()) {
        qsizetype run = i;
        while (run < name.size() && !isCarriedByte(name, run))
            ++run;
        bytes += QStringView(name).sliced(i, run - i).toUtf8();
        if (run < name.size()) {
            bytes += char(name.at(run).unicode() - Escape);
            ++run;
        }
        i = run;
    }
    return bytes;
}

QString FileName::displayed(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // One unit replaces one unit, so positions in the shown name match those in the real one.
        if (isCarriedByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

std::optional<QByteArray> FileName::readRegularFile(const QString &path, qint64 limit)
{
    const int fd = ::open(encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat status;
    // Checking the descriptor rather than the path means the file examined is the one read, even
    // if the name is replaced meanwhile.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    // From here QFile closes the descriptor; only when this open fails must it be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read to one byte past the limit: a file that grew meanwhile is refused too.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        return std::nullopt;
    return bytes;
}
