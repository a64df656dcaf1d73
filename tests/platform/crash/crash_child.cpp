// A program that sets up its log and crash notes as the game does and then crashes
// on purpose, the way named by its argument; the crash note tests run it.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/crash/crash_handler.h"

namespace crash_child {

// Not null, so the sanitizers let the store through to the processor, which faults.
[[gnu::noinline]] void WriteThroughBadPointer() {
    volatile int* bad = reinterpret_cast<volatile int*>(std::uintptr_t{16});
    *bad = 1;
}

[[gnu::noinline]] void ThrowUncaught() { throw std::runtime_error("the bridge table is empty"); }

[[gnu::noinline]] void AbortOnPurpose() { std::abort(); }

}  // namespace crash_child

int main(int argc, char** argv) {
    eng::CrashHandler::Install(std::string("tarnwick ") + TARNWICK_VERSION, eng::Settings::Global().LogDir());
    eng::Log::OpenFileFromSettings(eng::Settings::Global());
    eng::Log::Info("<color=#FF0000>Child: </color>about to crash");
    std::string how = argc > 1 ? argv[1] : "";
    if (how == "segv") crash_child::WriteThroughBadPointer();
    if (how == "exception") crash_child::ThrowUncaught();
    if (how == "abort") crash_child::AbortOnPurpose();
    return 2;
}
