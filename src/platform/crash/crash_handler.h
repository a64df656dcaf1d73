#pragma once
// Crash notes: on a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an
// exception nothing caught, writes crash-<UTC time>.txt into the note folder (the
// log's folder) with the program and version, the signal or the exception's type
// and message, and a symbolised stack trace; then flushes the log and lets the
// process die the default way, so its exit status still names the signal.
//
// Everything the signal path needs is prepared beforehand (folder and version in
// fixed buffers, an alternate stack for stack overflows); the note is written with
// write(2). Symbolising the trace allocates: that part is as safe as the trace
// library allows, which is why the note's header is on disk before it starts.
#include <string>
#include <string_view>

namespace eng {

class CrashHandler {
public:
    // Installs the signal handlers and the terminate handler; call once, early in main.
    // `program` heads every note ("tarnwick 0.2.0"). A text too long for the fixed
    // buffers is cut.
    static void Install(std::string_view program, const std::string& folder);
    // Where later notes go (made with mode 0700 when a crash finds it missing).
    static void SetFolder(const std::string& folder);
    static std::string Folder();
};

}  // namespace eng
