#pragma once
// Connectivity and trusted time from public services. One persistent instance
// drives the periodic connectivity check and the retry-connection overlay; the
// static operations may be awaited by any routine.
//
// Endpoints come from settings: "net.time_host" (the time service, scheme included)
// and "net.trace_hosts" (the ordered IP-trace hosts, asked at /cdn-cgi/trace).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/single_instance.h"
#include "platform/core/task.h"
#include "platform/core/weak_ref.h"
#include "services/internet_time.h"

class InternetUtils : public eng::Behaviour, public eng::SingleInstance<InternetUtils> {
public:
    using IPInfo = std::map<std::string, std::string>;

    // The endpoint table, derived from the settings when an operation starts.
    static std::string timeAPIBase();    // <time host>/api/Time/current/ip?ipAddress=
    static std::string timeEndpoint();   // <time host>/api/Time/current/zone?timeZone=PST8PDT
    static std::vector<std::string> cloudflareFallbackURLs();

    // Builds the persistent utility object with its overlay (for the start-up scene).
    static eng::Object& Create(eng::Engine& engine);

    float CheckInterval = 30.0f;
    eng::WeakRef<eng::Object> RetryConnectionUI;
    float Timer = 0.0f;
    bool isChecking = false;

    // None when the machine reports no network (no request is sent) or no endpoint answers.
    static eng::Task<std::optional<IPInfo>> GetIPInfoAsync();
    static eng::Task<std::optional<std::string>> GetTimeAsync(std::optional<std::string> ipAddress);
    static eng::Task<std::optional<std::string>> GetCaliforniaTimeAsync();
    static eng::Task<std::optional<InternetTime>> GetTimeInfoAsync();
    // The trusted time of the whole game.
    static eng::Task<std::optional<InternetTime>> GetCaliforniaTimeInfoAsync();

    // One connectivity check; shows or hides the overlay when it ends. Runs on by itself.
    void CheckInternet();

    void Awake() override;
    void Start() override;
    void Update() override;

    // The answers as they come from the hosts (public for the fuzz harnesses).
    // The IP-trace answer: "key=value" lines.
    static IPInfo ParseCloudflareRes(const std::string& data);
    // The time answer as a record; none (with one warning naming the host and the
    // fault) for an empty answer, text that is not a JSON object, or a wrong field.
    static std::optional<InternetTime> ParseTimeAnswer(const std::string& json);

private:
    static eng::Task<std::optional<std::string>> GetBody(std::string url);
    eng::Task<> CheckInternetRoutine();
};
