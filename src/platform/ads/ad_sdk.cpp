/*
 * Converts ad error codes to names and back through one shared table, so both directions agree; a
 * code absent from the table prints as "Unspecified".
 */
#include "platform/ads/ad_sdk.h"

#include <stdexcept>

namespace eng {

namespace {
struct CodeName {
    AdErrorCode code;
    const char* name;
};
constexpr CodeName kCodeNames[] = {
    {AdErrorCode::Unspecified, "Unspecified"},     {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::NetworkError, "NetworkError"},   {AdErrorCode::Timeout, "Timeout"},
    {AdErrorCode::InternalError, "InternalError"}, {AdErrorCode::NotInitialized, "NotInitialized"},
    {AdErrorCode::InvalidAdUnit, "InvalidAdUnit"}, {AdErrorCode::AdNotReady, "AdNotReady"},
    {AdErrorCode::AlreadyShowing, "AlreadyShowing"},
};
}  // namespace

const char* AdErrorCodeName(AdErrorCode code) {
    for (const CodeName& c : kCodeNames)
        if (c.code == code) return c.name;
    return "Unspecified";
}

AdErrorCode ParseAdErrorCode(const std::string& name) {
    // The match is exact and case-sensitive: "nofill" falls through to the throw, whose message
    // lists the accepted names as "Unspecified, NoFill, ...".
    for (const CodeName& c : kCodeNames)
        if (name == c.name) return c.code;
    std::string known;
    for (const CodeName& c : kCodeNames) known += (known.empty() ? "" : ", ") + std::string(c.name);
    throw std::invalid_argument("unknown ad error code '" + name + "' (known: " + known + ")");
}

}  // namespace eng
