#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Turns the bytes of a small text file (a playlist) into text. Playlists carry no declared
// encoding, and a statistical charset detector guesses wrong on texts this short, so the order
// is fixed: a byte-order mark (UTF-8, UTF-16 or UTF-32) decides; else bytes that are valid
// UTF-8 are UTF-8; else the file is taken as Windows-1252, which every byte sequence is.
namespace TextDecoder {

QString decode(const QByteArray &bytes);

// Strictly valid UTF-8 only (no overlong forms, no surrogates, nothing above U+10FFFF);
// nothing for anything else. A leading byte-order mark is dropped.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

QString decodeWindows1252(const QByteArray &bytes);

} // namespace TextDecoder
