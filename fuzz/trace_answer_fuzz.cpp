// The IP-trace answer ("key=value" lines): every line is taken or left, never a throw;
// no key or value taken holds a line break.
#include "fuzz_input.h"
#include "services/internet_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    for (const auto& [key, value] : InternetUtils::ParseCloudflareRes(std::string(fuzz::Text(data, size))))
        if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) std::abort();
    return 0;
}
