/*
 * Carries out one request with libcurl on the calling thread. read() sets up a fresh handle for
 * each call, and while curl_easy_perform() runs, curl calls receive() and progress(), which pass
 * data and the cancel question on to the request's own callbacks. Both find their request through
 * the Call on read()'s stack. The table at the end is what the exported function hands out.
 */
#include "UrlReaderModule.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// Joins the request to its curl handle, which tellAnswered() needs for the content type; the flag
// keeps the type from being told twice.
struct Call
{
    const VelmoraUrlRequest *request;
    CURL *handle;
    bool answered = false;
};

// The answer's type is told once, before its first piece of body (or at its end, when it has
// none): curl knows it as soon as the headers are in.
bool tellAnswered(Call &call)
{
    // True means go on, so a request without the callback, or one that has already been told,
    // passes. The flag is set before the call, so even a refusal is told only once.
    if (call.answered || !call.request->answered)
        return true;
    call.answered = true;
    const char *type = nullptr;
    curl_easy_getinfo(call.handle, CURLINFO_CONTENT_TYPE, &type);
    return call.request->answered(call.request->context, type) != 0;
}

// curl compares the result with the size it offered; a smaller one makes the transfer fail, which
// is how a refused type or a reached size limit ends it.
size_t receive(char *data, size_t size, size_t count, void *userdata)
{
    auto *call = static_cast<Call *>(userdata);
    if (!tellAnswered(*call))
        return 0;
    return call->request->receive(call->request->context, data, size * count);
}

// curl calls this regularly even when no data arrives, so a stalled transfer can be cancelled too.
// A nonzero result aborts it.
int progress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *call = static_cast<const Call *>(userdata);
    return call->request->cancelled(call->request->context) ? 1 : 0;
}

int read(const VelmoraUrlRequest *request)
{
    // curl's global set-up is not safe to race with a first transfer on another thread.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   curl_easy_cleanup);
    if (!curl)
        return 0;
    CURL *handle = curl.get();
    Call call{request, handle};
    void *userdata = &call;
    curl_easy_setopt(handle, CURLOPT_URL, request->url);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, request->protocols);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, request->redirectProtocols);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns a status of 400 or above into a failed transfer, so the body of an error page does not
    // reach receive().
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // This limit spans the whole transfer, connecting included; the next one bounds the connection
    // phase alone.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, request->timeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request->connectTimeoutMs);
    // Lets curl refuse a body whose announced length is too large before reading it. A server need
    // not announce one, so the request's receive callback has to count as well.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request->maxBytes));
    // Signals cannot reach the right thread from a pool worker; time-outs work without them.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, userdata);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, userdata);
    // curl leaves the progress callback off by default; without this line cancellation would never
    // be noticed.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, request->userAgent);
    // The directory is cleared along with setting the bundle, so that certificates found there are
    // not accepted besides those in the file.
    if (request->caFile) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, request->caFile);
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    curl_slist *list = nullptr;
    for (const char *const *header = request->headers; header && *header; ++header) {
        // On failure curl_slist_append() returns null and leaves the old list as it was, so the
        // result goes into a second pointer and the old list can still be freed.
        curl_slist *longer = curl_slist_append(list, *header);
        if (!longer) {
            curl_slist_free_all(list);
            return 0;
        }
        list = longer;
    }
    // curl does not copy the header list; it has to outlive curl_easy_perform(), and this holder
    // frees it on every later return.
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> held(list,
                                                                           curl_slist_free_all);
    if (list)
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, list);
    if (curl_easy_perform(handle) != CURLE_OK)
        return 0;
    // An answer without a body has not passed through receive(), so its type is told here, and a
    // refusal still makes the read fail.
    return tellAnswered(call) ? 1 : 0;
}

const VelmoraUrlReaderApi api = {read};

} // namespace

// Has static storage, so the pointer handed out stays good for as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const VelmoraUrlReaderApi *
velmora_url_reader_api(void)
{
    return &api;
}
