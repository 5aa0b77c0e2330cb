#pragma once

#include <stddef.h>

// The C interface of the libcurl part of UrlReader, a module of its own that is loaded at the
// first read: a start maps neither libcurl nor the thirty libraries it brings, and most runs
// never read a URL at all.
extern "C" {

struct VelmoraUrlRequest
{
    const char *url;
    const char *protocols;         // curl's list of allowed schemes, "https" or "http,https"
    const char *redirectProtocols; // the schemes a redirect may lead to
    const char *userAgent;
    long timeoutMs;
    long connectTimeoutMs;
    long long maxBytes;
    // Takes the next piece of the body; returning less than size ends the transfer.
    size_t (*receive)(void *context, const char *data, size_t size);
    // Nonzero to end the transfer now.
    int (*cancelled)(void *context);
    void *context;
    const char *caFile;         // a PEM bundle to trust instead of the system's, or null
    const char *const *headers; // "Name: value" lines ending in a null pointer, or null
    // Told once the headers of a 2xx answer are in, before its body, with its Content-Type or
    // null; returning zero ends the transfer. May be null.
    int (*answered)(void *context, const char *contentType);
};

struct VelmoraUrlReaderApi
{
    // Runs the transfer on the calling thread; nonzero when a 2xx answer was read in full.
    // Peer certificate and host name are always verified.
    int (*read)(const VelmoraUrlRequest *request);
};

#define VELMORA_URL_READER_API_SYMBOL "velmora_url_reader_api"
const VelmoraUrlReaderApi *velmora_url_reader_api(void);
}
