// A stored or received date: a text is a date or none, and a date's own text reads
// back as the same date.
#include "fuzz_input.h"
#include "platform/core/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto d = eng::DateTime::Parse(fuzz::Text(data, size))) {
        const auto back = eng::DateTime::Parse(d->ToString());
        if (!back || back->ToString() != d->ToString()) std::abort();
    }
    return 0;
}
