#pragma once

#include <QString>

// Finds links in plain text, as a desktop finds them in a note or a mail: an absolute URL of
// any scheme ("http://…", "mms://…", "icyx://…") is taken whole, up to the first white space,
// quote or angle bracket, without the sentence punctuation that ends it; a host written as
// "www.example.org/…" becomes "http://www.example.org/…"; a mail address becomes
// "mailto:…". The result is URL text: characters outside ASCII are percent-encoded as UTF-8.
namespace LinkDetector {

// The first link in the text, or a null QString when there is none.
QString firstLink(const QString &text);

} // namespace LinkDetector
