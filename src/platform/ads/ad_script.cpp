/*
 * Hands out scripted outcomes for ad loads and shows, and parses the tokens that name them. Loads
 * and shows wait in separate queues, and each step is used once, oldest first; an empty queue
 * yields a filled load or a watched show. The parsers only return a step, without queuing it, and
 * throw std::invalid_argument on an unknown word.
 */
#include "platform/ads/ad_script.h"

#include <stdexcept>

namespace eng {

namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // A blank text gives npos, on which substr would throw.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits "word:Code" into its two parts; the code part is empty without a colon.
void SplitToken(const std::string& token, std::string& word, std::string& code) {
    std::string t = Trim(token);
    size_t colon = t.find(':');
    // The first colon splits: " fail : x:y " gives "fail" and "x:y".
    word = Trim(t.substr(0, colon));
    code = colon == std::string::npos ? std::string() : Trim(t.substr(colon + 1));
}
}  // namespace

AdLoadStep AdScript::NextLoad() {
    if (loads_.empty()) return AdLoadStep::Fill();
    AdLoadStep s = loads_.front();
    loads_.pop_front();
    return s;
}

AdShowStep AdScript::NextShow() {
    if (shows_.empty()) return AdShowStep::Watch();
    AdShowStep s = shows_.front();
    shows_.pop_front();
    return s;
}

AdLoadStep AdScript::ParseLoad(const std::string& token) {
    std::string word, code;
    SplitToken(token, word, code);
    // A bare colon counts as no code, so "fill:" passes while "fill:x" reaches the throw.
    if (word == "fill" && code.empty()) return AdLoadStep::Fill();
    if (word == "fail") return AdLoadStep::Fail(code.empty() ? AdErrorCode::NoFill : ParseAdErrorCode(code));
    throw std::invalid_argument("ad script: '" + token + "' is not a load step (fill, fail or fail:<code>)");
}

AdShowStep AdScript::ParseShow(const std::string& token) {
    std::string word, code;
    SplitToken(token, word, code);
    // These words take no code: "watch:x" skips the block and is refused below.
    if (code.empty()) {
        if (word == "watch") return AdShowStep::Watch();
        if (word == "close") return AdShowStep::CloseEarly();
        if (word == "reward_after_hidden") return AdShowStep::RewardAfterHidden();
    }
    if (word == "display_fail")
        return AdShowStep::DisplayFail(code.empty() ? AdErrorCode::InternalError : ParseAdErrorCode(code));
    throw std::invalid_argument("ad script: '" + token +
                                "' is not a show step (watch, close, reward_after_hidden, display_fail[:<code>])");
}

}  // namespace eng
