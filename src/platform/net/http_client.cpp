#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/settings.h"

namespace eng {

const char* ToString(HttpResult r) {
    switch (r) {
        case HttpResult::InProgress: return "in progress";
        case HttpResult::Success: return "success";
        case HttpResult::ConnectionError: return "connection error";
        case HttpResult::Timeout: return "timeout";
        case HttpResult::HttpError: return "HTTP error";
        case HttpResult::TooLarge: return "answer too large";
    }
    return "?";
}

HttpOperation::HttpOperation(std::string url) : url_(std::move(url)) {}

// The response is stored first, so whoever the promise or the completed event wakes can already
// read it from the operation. The promise is set before the event is raised.
void HttpOperation::Complete(HttpResponse r) {
    response_ = std::move(r);
    promise_.SetValue(response_);
    Engine::SafeCall(nullptr, "HTTP completion", [this] { completed.Invoke(); });
}

namespace {

void GlobalInit() {
    static std::once_flag once;
    // If the initialiser throws, call_once does not count it as done, and the next client tries
    // again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not be initialised");
        // Without an asynchronous resolver a host-name lookup runs inside the frame.
        if (!(curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_ASYNCHDNS))
            Log::Warning("libcurl resolves host names synchronously here: a DNS lookup may hold up a frame");
    });
}

// A URL to this machine (127.0.0.1, [::1], localhost).
bool IsLoopback(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view host = url.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.rfind("[::1]", 0) == 0) return true;
    host = host.substr(0, host.find(':'));
    return host == "localhost" || host.rfind("127.", 0) == 0;
}

// The URL without its query, for the log: a query may carry an address.
std::string ForLog(const std::string& url) { return url.substr(0, url.find('?')); }

}  // namespace

struct HttpClient::Impl {
    struct Pending {
        CURL* easy = nullptr;
        std::shared_ptr<HttpOperation> op;
        std::string body;
        size_t maxBody = kDefaultMaxBodyBytes;
        bool tooLarge = false;
        bool local = false;  // to a loopback host (WaitForLocalHosts)
        uint64_t order = 0;  // when it started, among the client's requests
        std::array<char, CURL_ERROR_SIZE> error{};
    };
    // libcurl hands over the answer already unpacked, a piece at a time: the limit
    // counts what the game would hold, and the transfer stops at the first piece past it.
    static size_t AppendBody(char* data, size_t size, size_t count, void* user) {
        auto* p = static_cast<Pending*>(user);
        const size_t n = size * count;
        if (n > p->maxBody - p->body.size()) {
            p->tooLarge = true;
            return 0;  // anything but n aborts the transfer
        }
        p->body.append(data, n);
        return n;
    }
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Pending>> pending;
    double localWaitSeconds = 0.0;  // WaitForLocalHosts
    uint64_t started = 0;           // requests started, for Pending::order
    // Transfers libcurl reported done, not yet completed (in the order reported).
    std::vector<std::pair<CURL*, CURLcode>> finished;

    void Collect() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) finished.emplace_back(msg->easy_handle, msg->data.result);
    }
    bool LocalRunning() const {
        for (const auto& [easy, p] : pending) {
            if (!p->local) continue;
            const CURL* e = easy;
            if (std::none_of(finished.begin(), finished.end(), [&](const auto& f) { return f.first == e; })) return true;
        }
        return false;
    }
    // Steps the transfers until none to a loopback host is left running, at most
    // `seconds` of wall time.
    void FinishLocal(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int running = 0;
            curl_multi_perform(multi, &running);
            Collect();
            if (!LocalRunning()) return;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return;
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 50)), nullptr);
        }
    }

    // Detaches the handle before freeing it, as libcurl requires. The map entry stays, and the
    // caller has to remove it.
    void Release(Pending& p) {
        curl_multi_remove_handle(multi, p.easy);
        curl_easy_cleanup(p.easy);
        p.easy = nullptr;
    }
};

// Adds a client on first use; later calls for the same engine find that one.
HttpClient& HttpClient::Of(Engine& engine) {
    if (HttpClient* c = engine.GetSystem<HttpClient>()) return *c;
    return engine.AddSystem<HttpClient>();
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw std::runtime_error("libcurl: cannot create a multi handle");
}

HttpClient::~HttpClient() {
    // Unfinished requests are dropped; their waiters are gone with the engine.
    for (auto& [easy, p] : impl_->pending) impl_->Release(*p);
    impl_->pending.clear();
    // Comes last, after each easy handle has been removed from the multi handle.
    curl_multi_cleanup(impl_->multi);
}

// The setting is read for each request, so a changed timeout applies from the next one on.
std::shared_ptr<HttpOperation> HttpClient::Get(const std::string& url) {
    return Get(url, Settings::Global().GetFloat("net.timeout_seconds", 10.0f));
}

std::shared_ptr<HttpOperation> HttpClient::Get(const std::string& url, float timeoutSeconds) {
    const int maxBody = Settings::Global().GetInt("net.max_body_bytes", static_cast<int>(kDefaultMaxBodyBytes));
    if (maxBody < 1) throw SettingsError("setting 'net.max_body_bytes' must be a positive number of bytes");
    auto p = std::make_unique<Impl::Pending>();
    p->maxBody = static_cast<size_t>(maxBody);
    p->op = std::make_shared<HttpOperation>(url);
    p->local = IsLoopback(url);
    p->order = impl_->started++;
    p->easy = curl_easy_init();
    if (!p->easy) throw std::runtime_error("libcurl: cannot create a request for " + url);
    CURL* e = p->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A request dropped unfinished (the game quits) abandons its host-name lookup
    // instead of waiting for it: an unanswered DNS server would hold the exit for seconds.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "tarnwick/" TARNWICK_VERSION);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::AppendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, p.get());
    // An announced length past the limit is refused before anything is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(p->maxBody));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, p->error.data());
    // Whole milliseconds, rounded up: a limit below 1 ms must not become 0 (no limit).
    // A limit too large to count (or infinite) is none.
    long ms = 0;
    if (timeoutSeconds > 0.0f) {
        double wanted = std::ceil(static_cast<double>(timeoutSeconds) * 1000.0);
        if (wanted < static_cast<double>(std::numeric_limits<int32_t>::max())) ms = static_cast<long>(wanted);
    }
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    if (CURLMcode mc = curl_multi_add_handle(impl_->multi, e); mc != CURLM_OK) {
        curl_easy_cleanup(e);
        throw std::runtime_error(std::string("libcurl: cannot start a request: ") + curl_multi_strerror(mc));
    }
    std::shared_ptr<HttpOperation> op = p->op;
    impl_->pending.emplace(e, std::move(p));
    return op;
}

size_t HttpClient::inFlight() const { return impl_->pending.size(); }

void HttpClient::WaitForLocalHosts(double maxSeconds) { impl_->localWaitSeconds = maxSeconds; }

void HttpClient::PreUpdate() {
    if (impl_->pending.empty()) return;
    if (impl_->localWaitSeconds > 0.0) {
        impl_->FinishLocal(impl_->localWaitSeconds);
    } else {
        int running = 0;
        curl_multi_perform(impl_->multi, &running);
        impl_->Collect();
    }

    // Gather first, complete afterwards: a completion may start new requests. In the
    // order they started, so that answers of one frame arrive in the same order every run.
    std::vector<std::pair<CURL*, CURLcode>> finished = std::move(impl_->finished);
    impl_->finished.clear();
    std::vector<std::tuple<uint64_t, std::shared_ptr<HttpOperation>, HttpResponse>> done;
    for (const auto& [easy, code] : finished) {
        auto it = impl_->pending.find(easy);
        if (it == impl_->pending.end()) continue;
        Impl::Pending& p = *it->second;
        HttpResponse r;
        curl_easy_getinfo(p.easy, CURLINFO_RESPONSE_CODE, &r.status);
        if (code == CURLE_OK) {
            r.body = std::move(p.body);
            if (r.status >= 400) {
                r.result = HttpResult::HttpError;
                r.error = "HTTP status " + std::to_string(r.status);
            } else {
                r.result = HttpResult::Success;
            }
        } else if (p.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.result = HttpResult::TooLarge;
            r.error = "the answer is larger than " + std::to_string(p.maxBody) + " bytes (net.max_body_bytes)";
            p.body.clear();
            p.body.shrink_to_fit();
            Log::Warningf("HTTP GET {}: {}; the request failed", ForLog(p.op->url()), r.error);
        } else {
            r.result = code == CURLE_OPERATION_TIMEDOUT ? HttpResult::Timeout : HttpResult::ConnectionError;
            r.error = p.error[0] ? std::string(p.error.data()) : std::string(curl_easy_strerror(code));
        }
        impl_->Release(p);
        done.emplace_back(p.order, std::move(p.op), std::move(r));
        impl_->pending.erase(it);
    }
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (auto& [order, op, r] : done) op->Complete(std::move(r));
}

// Encodes byte by byte, for one value or path segment and not a whole URL, since '/' becomes
// "%2F". A space becomes "%20", not '+'.
std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would index outside kHex for bytes from 0x80 up.
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: byte 0xC3 gives 12 and 3, so "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace eng
