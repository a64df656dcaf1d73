// The time service's answer: a record or none (one warning), never a throw; the
// trusted time is read from its dateTime as the time manager reads it.
#include "fuzz_input.h"
#include "platform/core/date_time.h"
#include "services/internet_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    if (const auto time = InternetUtils::ParseTimeAnswer(std::string(fuzz::Text(data, size))))
        (void)eng::DateTime::Parse(time->dateTime);
    return 0;
}
