/*
 * Fetches connection data and the current time over HTTP, and shows an overlay while the
 * connection is down. GetIPInfoAsync tries the trace hosts in turn; GetTimeInfoAsync takes the ip
 * value from its answer to the time service and parses the reply, while the California variant
 * asks for a fixed zone. Failed requests yield an empty optional. Start, Update and the overlay's
 * callback run the same check routine, which switches the overlay and clears isChecking for the
 * next periodic check.
 */
#include "services/internet_utils.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/net/http_client.h"
#include "platform/net/json_record.h"
#include "platform/net/reachability.h"
#include "services/web_request_awaiter.h"
#include "ui/retry_connection_overlay.h"

namespace {

constexpr const char* kTag = "<color=#00B3B3>InternetUtils: </color>";

const std::vector<std::string>& DefaultTraceHosts() {
    static const std::vector<std::string> hosts = {
        "https://1.1.1.1",
        "https://1.0.0.1",
        "https://one.one.one.one",
        "https://1dot1dot1dot1.cloudflare-dns.com",
        "https://cloudflare-dns.com",
        "https://cloudflare.com",
        "https://www.cloudflare.com",
        "https://developers.cloudflare.com",
        "https://blog.cloudflare.com",
        "https://workers.cloudflare.com",
    };
    return hosts;
}

// The endpoint paths begin with a slash, so a host setting that ends in one or more slashes loses
// them all to avoid doubling.
std::string WithoutTrailingSlash(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}

std::string TimeHost() { return WithoutTrailingSlash(eng::Settings::Global().GetString("net.time_host", "https://timeapi.io")); }

}  // namespace

// [SECTION] Endpoints

std::string InternetUtils::timeAPIBase() { return TimeHost() + "/api/Time/current/ip?ipAddress="; }
std::string InternetUtils::timeEndpoint() { return TimeHost() + "/api/Time/current/zone?timeZone=PST8PDT"; }

std::vector<std::string> InternetUtils::cloudflareFallbackURLs() {
    // The list is still empty for the first host alone, so just that URL carries the format query;
    // with three hosts, the second and third get the plain trace path.
    std::vector<std::string> urls;
    for (const std::string& h : eng::Settings::Global().GetStringList("net.trace_hosts", DefaultTraceHosts()))
        urls.push_back(WithoutTrailingSlash(h) + (urls.empty() ? "/cdn-cgi/trace?format=json" : "/cdn-cgi/trace"));
    return urls;
}

// [SECTION] Asynchronous operations

InternetUtils::IPInfo InternetUtils::ParseCloudflareRes(const std::string& data) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    // Only the ends of the whole body are trimmed, so a final newline adds no empty line.
    // Whitespace inside stays.
    size_t b = 0, e = data.size();
    while (b < e && isSpace(data[b])) ++b;
    while (e > b && isSpace(data[e - 1])) --e;
    std::string_view text(data.data() + b, e - b);

    IPInfo map;
    size_t start = 0;
    for (;;) {
        // With a=1, b=2=3 and c= on three lines, the result holds a as 1 and c as empty; the
        // second line is dropped for its extra equals sign. A repeated key keeps its last value.
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        size_t eq = line.find('=');
        // Exactly two parts: one '=' only. Keys and values are kept as they are.
        if (eq != std::string_view::npos && line.find('=', eq + 1) == std::string_view::npos)
            map[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return map;
}

eng::Task<std::optional<InternetUtils::IPInfo>> InternetUtils::GetIPInfoAsync() {
    if (!eng::IsInternetReachable()) co_return std::nullopt;
    // Hosts are asked one at a time, and a later one is contacted only if the earlier request
    // failed. A successful answer ends the search even without an ip key; the callers test for
    // that.
    for (const std::string& url : cloudflareFallbackURLs()) {
        std::shared_ptr<eng::HttpOperation> op = eng::HttpClient::Of(eng::Engine::Current()).Get(url);
        co_await ExtensionMethods::GetAwaiter(op);
        const eng::HttpResponse& r = op->response();
        if (r.succeeded()) co_return ParseCloudflareRes(r.body);
        eng::Log::Infof("{}{} failed: {} ({})", kTag, url, eng::ToString(r.result), r.error);
    }
    co_return std::nullopt;
}

// The url is taken by value so that the coroutine frame owns it while the request is pending.
eng::Task<std::optional<std::string>> InternetUtils::GetBody(std::string url) {
    std::shared_ptr<eng::HttpOperation> op = eng::HttpClient::Of(eng::Engine::Current()).Get(url);
    co_await ExtensionMethods::GetAwaiter(op);
    const eng::HttpResponse& r = op->response();
    if (!r.succeeded()) {
        eng::Log::Infof("{}{} failed: {} ({})", kTag, url, eng::ToString(r.result), r.error);
        co_return std::nullopt;
    }
    co_return r.body;
}

eng::Task<std::optional<std::string>> InternetUtils::GetTimeAsync(std::optional<std::string> ipAddress) {
    if (!ipAddress || ipAddress->empty() || !eng::IsInternetReachable()) co_return std::nullopt;
    // The address comes from a remote answer: encoded so it cannot add to the query.
    co_return co_await GetBody(timeAPIBase() + eng::UrlEncode(*ipAddress));
}

eng::Task<std::optional<std::string>> InternetUtils::GetCaliforniaTimeAsync() {
    if (!eng::IsInternetReachable()) co_return std::nullopt;
    co_return co_await GetBody(timeEndpoint());
}

eng::Task<std::optional<InternetTime>> InternetUtils::GetTimeInfoAsync() {
    std::optional<IPInfo> info = co_await GetIPInfoAsync();
    if (!info) co_return std::nullopt;
    auto ip = info->find("ip");
    if (ip == info->end()) co_return std::nullopt;
    std::optional<std::string> json = co_await GetTimeAsync(ip->second);
    if (!json) co_return std::nullopt;
    co_return ParseTimeAnswer(*json);
}

eng::Task<std::optional<InternetTime>> InternetUtils::GetCaliforniaTimeInfoAsync() {
    std::optional<std::string> json = co_await GetCaliforniaTimeAsync();
    if (!json) co_return std::nullopt;
    co_return ParseTimeAnswer(*json);
}

std::optional<InternetTime> InternetUtils::ParseTimeAnswer(const std::string& json) {
    std::string whyNot;
    std::optional<InternetTime> time = json.empty() ? std::nullopt : eng::FromJson<InternetTime>(json, whyNot);
    // One line with the host and the fault; the answer itself may be large or private.
    if (!time)
        eng::Log::Warningf("{}the time answer from {} was dropped: {}", kTag, TimeHost(),
                           json.empty() ? std::string("it is empty") : whyNot);
    return time;
}

// [SECTION] Connectivity check

eng::Object& InternetUtils::Create(eng::Engine& engine) {
    eng::Object& o = engine.CreateObject("InternetUtils");
    auto& utils = o.AddComponent<InternetUtils>();
    // The overlay's callback holds a weak reference, so calling it after this component is gone
    // does nothing.
    eng::WeakRef<InternetUtils> ref(&utils);
    utils.RetryConnectionUI = &BuildRetryConnectionOverlay(engine, &o, [ref] {
        if (InternetUtils* u = ref.get()) u->CheckInternet();
    });
    return o;
}

void InternetUtils::Awake() { ClaimInstance(this, /*persistent=*/true); }

void InternetUtils::Start() { CheckInternet(); }

void InternetUtils::Update() {
    // Unscaled time keeps the checks going while an ad holds the time scale at 0.
    Timer += eng::Time::unscaledDeltaTime();
    if (Timer > CheckInterval && !isChecking) {
        // Set before the call: without reachability the routine can finish without waiting and
        // clear the flag, and setting it afterwards would block later checks.
        isChecking = true;
        CheckInternet();
        // The interval runs from the start of a check. If it is 10 s and a check takes 12 s, the
        // next one begins on the first Update after the flag clears.
        Timer = 0.0f;
    }
}

void InternetUtils::CheckInternet() { StartRoutine(CheckInternetRoutine()); }

eng::Task<> InternetUtils::CheckInternetRoutine() {
    std::optional<IPInfo> info;
    try {
        info = co_await GetIPInfoAsync();
    } catch (...) {
        // Cleared on failure too, so one failed check cannot stop the periodic checks for good.
        isChecking = false;
        throw;
    }
    // Online means that a host answered with an ip key; no answer and an answer lacking the key
    // both count as down.
    bool online = info && info->contains("ip");
    if (eng::Object* overlay = RetryConnectionUI.get()) {
        if (online) {
            if (overlay->activeInHierarchy()) overlay->SetActive(false);
        } else {
            if (!overlay->activeInHierarchy()) overlay->SetActive(true);
        }
    } else {
        eng::Log::Warningf("{}no retry-connection overlay is set; the connection is {}", kTag, online ? "up" : "down");
    }
    isChecking = false;
}
