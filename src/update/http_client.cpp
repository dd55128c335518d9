/*
 * Sends GET and POST requests through libcurl under a URL rule: https to any host, and http only
 * to a loopback host. Request checks the method and URL, then loops over redirect hops. Each hop
 * gets a fresh easy handle with a response cap and stall limit, and Perform drives it on a private
 * multi handle that also wakes on a stop event. Curl's own redirect following is off, so every
 * target passes the rule again, up to kMaxRedirects hops. The outcome, HTTP status and last error
 * stay in member fields for the caller to read after Request returns.
 */
#include "update/http_client.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace update {

namespace {

// A URL whose host or path with query exceeds these lengths is not sent.
constexpr size_t kMaxHostChars = 260;
constexpr size_t kMaxPathChars = 1300;
// Once this many redirects have been followed, the next 3xx answer is returned as is.
constexpr int kMaxRedirects = 5;
// Poll step when the stop event has no descriptor to wait on.
constexpr int kFallbackPollMs = 20;

// These deleters free each curl object on every early return from Request and its helpers.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Each byte goes through unsigned char, because passing a negative char to tolower is undefined.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsLoopbackHost(const std::string& host) {
    const std::string h = Lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1")
        return true;
    // 127.0.0.0/8 in dotted form only: curl hands the host back normalised.
    if (h.rfind("127.", 0) != 0)
        return false;
    int dots = 0;
    for (char c : h) {
        if (c == '.') {
            ++dots;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return dots == 3;
}

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string pathAndQuery;
};

// Curl's own URL parser is used, so the rule sees the same scheme and host that curl will connect
// to. A URL it cannot parse fails.
bool SplitUrl(const std::string& url, UrlParts& parts) {
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    // Curl allocates each part; it is copied into the string and then released with curl_free.
    auto get = [&](CURLUPart part, std::string& out) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK || text == nullptr) {
            return false;
        }
        out = text;
        curl_free(text);
        return true;
    };
    std::string query;
    if (!get(CURLUPART_SCHEME, parts.scheme) || !get(CURLUPART_HOST, parts.host) ||
        !get(CURLUPART_PATH, parts.pathAndQuery)) {
        return false;
    }
    // A missing query is not an error. A present one is added back after "?", and the fragment is
    // dropped.
    if (get(CURLUPART_QUERY, query))
        parts.pathAndQuery += "?" + query;
    // The scheme is lowered so that "HTTPS" matches. IsLoopbackHost lowers the host by itself.
    parts.scheme = Lower(parts.scheme);
    return true;
}

bool IsAllowed(const UrlParts& parts) {
    if (parts.scheme == "https")
        return true;
    return parts.scheme == "http" && IsLoopbackHost(parts.host);
}

struct Sink {
    std::string* out;
    size_t cap;
    bool overCap = false;
};

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // The free room is cap minus the current size, clamped at zero. With cap 100, 90 bytes held
    // and a 20-byte chunk, 20 > 10, so the transfer is cut.
    if (bytes > sink->cap - std::min(sink->cap, sink->out->size())) {
        sink->overCap = true;
        return 0;  // makes curl end the transfer with CURLE_WRITE_ERROR
    }
    sink->out->append(data, bytes);
    return bytes;
}

// Runs one transfer on its own multi handle, waking on the stop event's
// descriptor as well as on the sockets. False when it was stopped.
bool Perform(CURL* easy, const platform::StopEvent* stop, CURLcode& code) {
    // Each transfer gets its own multi handle, destroyed when Perform returns.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    // A setup failure is reported as CURLE_OUT_OF_MEMORY and counts as not stopped.
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
        return true;
    }
    const int stopFd = stop != nullptr ? stop->Fd() : -1;
    bool stopped = false;
    code = CURLE_OK;
    for (;;) {
        // The stop event is checked before each perform step, so a stop set during a wait is seen
        // on the next turn of the loop.
        if (stop != nullptr && stop->IsSet()) {
            stopped = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // The last DONE message's result becomes the transfer's code.
            while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left)) {
                if (msg->msg == CURLMSG_DONE)
                    code = msg->data.result;
            }
            break;
        }
        curl_waitfd extra{};
        extra.fd = stopFd;
        extra.events = POLLIN;
        // With a descriptor, the stop event wakes the poll, so a long wait is fine. Without one,
        // the short step bounds how late a stop is noticed.
        const int waitMs = stopFd >= 0 ? 1000 : kFallbackPollMs;
        if (curl_multi_poll(multi.get(), stopFd >= 0 ? &extra : nullptr, stopFd >= 0 ? 1 : 0,
                            waitMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    // The handle is detached before the multi handle is freed, so the caller can still query it
    // with curl_easy_getinfo.
    curl_multi_remove_handle(multi.get(), easy);
    return !stopped;
}

}  // namespace

bool InitHttpGlobally() {
    static std::once_flag once;
    static bool ok = false;
    // call_once makes the first call's result the answer for every later call.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

bool IsAllowedUrl(const std::string& url) {
    UrlParts parts;
    return SplitUrl(url, parts) && IsAllowed(parts);
}

void HttpClient::Reset() {
    userAgent_ = "WinHTTP Client/1.0";
    // The defaults are 60000 ms to connect, 30000 ms to send and 30000 ms to receive.
    timeouts_ = Timeouts{0, 60000, 30000, 30000};
    lastError_ = 0;
    lastOutcome_ = HttpOutcome::Answered;
    lastStatus_ = 0;
}

// Returns -1 for a bad method or an empty URL, and 0 when the request was not sent, was stopped or
// failed. Otherwise it returns the body length, which is also 0 for an empty answer.
int HttpClient::Request(const std::string& method, const std::string& url, const std::string& body,
                        std::string& out, size_t cap, const platform::StopEvent* stop) {
    lastStatus_ = 0;
    lastOutcome_ = HttpOutcome::BadParameter;
    if (url.empty()) {
        lastError_ = kErrorPathNotFound;
        return -1;
    }
    std::string verb = Lower(method);
    if (verb != "get" && verb != "post") {
        lastError_ = kErrorInvalidParameter;
        return -1;
    }
    // The method is matched without case and then written in capitals for curl.
    verb = verb == "get" ? "GET" : "POST";

    out.clear();
    // An error of 0 keeps the earlier lastError_. The body becomes the kNoLinkServer text.
    auto notSent = [&](int error) {
        if (error != 0)
            lastError_ = error;
        lastOutcome_ = HttpOutcome::NotSent;
        out = kNoLinkServer;
        return 0;
    };

    std::string current = url;
    std::string sendBody = body;
    // Each hop parses current and sends sendBody; a followed redirect replaces both.
    for (int hop = 0;; ++hop) {
        UrlParts parts;
        if (!SplitUrl(current, parts) || !IsAllowed(parts) || parts.host.size() > kMaxHostChars ||
            parts.pathAndQuery.size() > kMaxPathChars) {
            // The first URL, or a redirect target over the length limits.
            return notSent(0);
        }
        std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
        if (!easy)
            return notSent(CURLE_FAILED_INIT);
        CURL* e = easy.get();
        // The sink and body restart per hop, so a redirect's own body is discarded.
        Sink sink{&out, cap};
        out.clear();

        std::unique_ptr<curl_slist, SlistDeleter> headers;
        auto addHeader = [&](const char* line) {
            // Curl returns the list head. release before reset keeps the list from being freed,
            // and a failed append keeps the old list.
            curl_slist* next = curl_slist_append(headers.get(), line);
            if (next != nullptr) {
                (void)headers.release();
                headers.reset(next);
            }
        };
        addHeader("Content-Type: application/x-www-form-urlencoded");
        addHeader("Accept:application/prs.Tavik.v1+json");
        // No "Expect: 100-continue" round trip: the body follows the headers at once.
        addHeader("Expect:");

        // The options the safety of a request rests on must all take.
        CURLcode set = curl_easy_setopt(e, CURLOPT_URL, current.c_str());
        // The chain stops at the first option that fails, and that code is recorded.
        if (set == CURLE_OK)
            set = curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        if (set == CURLE_OK)
            set = curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        if (set == CURLE_OK)
            set = curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        if (set == CURLE_OK)
            set = curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (set == CURLE_OK)
            set = curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (set != CURLE_OK)
            return notSent(static_cast<int>(set));
        // A stopped request must not wait for a name lookup that hangs: without
        // this, removing the handle joins the resolver thread, which answers
        // only when the system's resolver gives up. The resolver thread then
        // ends by itself and frees its own data.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        // The loopback host is never reached through a proxy from the environment.
        if (IsLoopbackHost(parts.host))
            curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent_.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
        // The larger of the send and receive times is rounded up to whole seconds, at least 1. For
        // example, 30000 ms gives 30 s and 1 ms gives 1 s. A transfer below 1 byte/s for that long
        // ends with a time-out.
        const long stallMs = std::max(timeouts_.sendMs, timeouts_.receiveMs);
        if (stallMs > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (stallMs + 999) / 1000));
        }
        // Curl can refuse a body whose announced size exceeds the cap before any data arrives;
        // WriteChunk catches the rest.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteChunk);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
        // A GET with a body is sent as a POST with the verb renamed to GET. A POST with an empty
        // body sends a zero-length body.
        if (verb == "POST" || !sendBody.empty()) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(sendBody.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, sendBody.data());
            if (verb == "GET")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        } else {
            // Only a bodiless GET gets an explicit zero length.
            addHeader("Content-Length: 0");
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

        CURLcode code = CURLE_OK;
        // A stopped request clears the body and leaves lastError_ and the status as they were.
        if (!Perform(e, stop, code)) {
            out.clear();
            lastOutcome_ = HttpOutcome::Stopped;
            return 0;
        }
        long requestBytes = 0;
        curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &requestBytes);
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);

        if (code != CURLE_OK) {
            lastError_ = static_cast<int>(code);
            // A request size of zero means nothing went out, for example when the name lookup or
            // connection failed, so it counts as not sent.
            if (requestBytes <= 0)
                return notSent(0);
            out.clear();
            // A body over the cap is TooLarge whether WriteChunk or curl's size limit ended it.
            if (sink.overCap || code == CURLE_FILESIZE_EXCEEDED) {
                lastOutcome_ = HttpOutcome::TooLarge;
            } else if (code == CURLE_OPERATION_TIMEDOUT) {
                lastOutcome_ = HttpOutcome::TimedOut;
            } else {
                lastOutcome_ = HttpOutcome::NoAnswer;
            }
            return 0;
        }
        lastStatus_ = status;
        char* location = nullptr;
        // hop counts from 0, so up to five redirects are followed and a sixth 3xx is returned.
        if (status >= 300 && status < 400 && hop < kMaxRedirects &&
            curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
            location != nullptr) {
            UrlParts target;
            // Loopback http is taken only from a loopback server: a remote
            // one must not steer the request to a local service.
            if (SplitUrl(location, target) && IsAllowed(target) &&
                (target.scheme == "https" || IsLoopbackHost(parts.host))) {
                current = location;
                // As browsers do: a 303, and a 301 or 302 after a POST, go on as GET.
                if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
                    verb = "GET";
                    sendBody.clear();
                }
                continue;
            }
            // Not followed: the redirect itself is the answer (a 3xx status).
        }
        // Any complete answer counts as Answered, including 4xx and 5xx.
        lastOutcome_ = HttpOutcome::Answered;
        return static_cast<int>(out.size());
    }
}

}  // namespace update
