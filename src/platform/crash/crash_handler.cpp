// The trace library lives in this one file: it defines its symbols in the header.
#define BACKWARD_HAS_DW 1
#include <backward.hpp>

#include "platform/crash/crash_handler.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "platform/core/log.h"

namespace eng {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = size_t{1} << 20;  // room for symbolising after a stack overflow
constexpr int kTraceDepth = 64;
// Symbolising allocates; a signal that came while its thread held the allocator's
// lock would hang there. Past this the process dies of its signal with the note as
// far as it got.
constexpr unsigned kWatchdogSeconds = 10;

struct CrashState {
    char program[128] = "";
    char folder[PATH_MAX] = "";
    char path[PATH_MAX + 64] = "";  // the note's path, filled in at the crash
    std::atomic<bool> crashed{false};
    std::atomic<int> signal{0};   // the fatal signal being handled
    std::atomic<int> noteFd{-1};  // the note being written
};
CrashState g_state;
std::unique_ptr<char[]> g_altStack;

// Text built in a fixed buffer: the signal path must not allocate before the
// note's header is on disk.
class FixedText {
public:
    FixedText(char* data, size_t capacity) : data_(data), cap_(capacity) { data_[0] = '\0'; }
    FixedText& Add(std::string_view s) {
        for (char c : s) Put(c);
        return *this;
    }
    FixedText& Num(unsigned long long v, int width = 0) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (int i = n; i < width; ++i) Put('0');
        while (n > 0) Put(digits[--n]);
        return *this;
    }
    FixedText& Hex(uintptr_t v) {
        Add("0x");
        char digits[2 * sizeof v];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[v & 0xf];
            v >>= 4;
        } while (v > 0);
        while (n > 0) Put(digits[--n]);
        return *this;
    }
    const char* text() const { return data_; }
    size_t size() const { return size_; }

private:
    void Put(char c) {
        if (size_ + 1 >= cap_) return;
        data_[size_++] = c;
        data_[size_] = '\0';
    }
    char* data_;
    size_t cap_;
    size_t size_ = 0;
};

void CopyCut(std::string_view from, char* to, size_t capacity) {
    FixedText(to, capacity).Add(from);
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

struct UtcTime {
    long long year;
    unsigned month, day, hour, minute, second;
};

// Civil date from the seconds since 1970 (days-from-civil inverted), without the
// C library's time zone machinery.
UtcTime ToUtc(long long t) {
    long long days = t / 86400, rest = t % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    auto doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned day = doy - (153 * mp + 2) / 5 + 1;
    unsigned month = mp < 10 ? mp + 3 : mp - 9;
    long long year = static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    auto r = static_cast<unsigned>(rest);
    return {year, month, day, r / 3600, r / 60 % 60, r % 60};
}

// Makes each missing folder of the path in `dir` (mode 0700), in place.
void MakeFolders(char* dir) {
    for (char* p = dir + 1; *p != '\0'; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        ::mkdir(dir, 0700);
        *p = '/';
    }
    ::mkdir(dir, 0700);
}

// Opens a new crash-<time>.txt in the note folder (a suffix when one of that second
// exists); fills g_state.path. Returns -1 when no note can be made.
int OpenNote(const UtcTime& now) {
    MakeFolders(g_state.folder);
    for (int attempt = 1; attempt <= 9; ++attempt) {
        FixedText path(g_state.path, sizeof g_state.path);
        path.Add(g_state.folder).Add("/crash-").Num(static_cast<unsigned long long>(now.year), 4).Num(now.month, 2);
        path.Num(now.day, 2).Add("T").Num(now.hour, 2).Num(now.minute, 2).Num(now.second, 2).Add("Z");
        if (attempt > 1) path.Add("-").Num(static_cast<unsigned>(attempt));
        path.Add(".txt");
        int fd = ::open(g_state.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The note's first lines; `cause` is one line.
void WriteHeader(int fd, const UtcTime& now, std::string_view cause) {
    char buffer[1024];
    FixedText head(buffer, sizeof buffer);
    head.Add(g_state.program).Add(" crashed\nTime: ").Num(static_cast<unsigned long long>(now.year), 4).Add("-");
    head.Num(now.month, 2).Add("-").Num(now.day, 2).Add("T").Num(now.hour, 2).Add(":").Num(now.minute, 2).Add(":");
    head.Num(now.second, 2).Add("Z\nProcess: ").Num(static_cast<unsigned long long>(::getpid())).Add("\nCause: ");
    WriteAll(fd, head.text(), head.size());
    WriteAll(fd, cause.data(), cause.size());
    WriteAll(fd, "\n\n", 2);
}

void WriteTrace(int fd, backward::StackTrace& trace) {
    backward::Printer printer;
    printer.snippet = false;
    printer.color_mode = backward::ColorMode::never;
    printer.address = true;
    std::ostringstream out;
    printer.print(trace, out);
    std::string text = out.str();
    WriteAll(fd, text.data(), text.size());
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (invalid memory access)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (arithmetic error)";
        case SIGILL: return "SIGILL (illegal instruction)";
        case SIGABRT: return "SIGABRT (aborted)";
        default: return "fatal signal";
    }
}

UtcTime Now() { return ToUtc(static_cast<long long>(::time(nullptr))); }

void OnWatchdog(int) {
    int fd = g_state.noteFd.load();
    static constexpr char kCut[] = "\n(the stack trace was cut short: symbolising it did not finish)\n";
    if (fd >= 0) WriteAll(fd, kCut, sizeof kCut - 1);
    // The fatal signal's default action is back in place (SA_RESETHAND).
    ::raise(g_state.signal.load());
    ::_exit(128 + g_state.signal.load());
}

void StartWatchdog(int sig) {
    g_state.signal = sig;
    struct sigaction action {};
    action.sa_handler = &OnWatchdog;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::alarm(kWatchdogSeconds);
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    if (!g_state.crashed.exchange(true)) {
        StartWatchdog(sig);
        UtcTime now = Now();
        char buffer[256];
        FixedText cause(buffer, sizeof buffer);
        cause.Add("signal ").Add(SignalName(sig));
        if (sig == SIGABRT) {
            // abort() raises it itself: neither a sender nor an address to tell.
        } else if (info->si_code <= 0) {
            cause.Add(" sent by process ").Num(static_cast<unsigned long long>(info->si_pid));
        } else {
            cause.Add(" at address ").Hex(reinterpret_cast<uintptr_t>(info->si_addr));
        }
        int fd = OpenNote(now);
        // The terminal hears of the note first: the trace below may not finish.
        char line[PATH_MAX + 256];
        FixedText msg(line, sizeof line);
        msg.Add(g_state.program).Add(": ").Add(cause.text());
        if (fd >= 0)
            msg.Add("; crash note written to ").Add(g_state.path).Add("\n");
        else
            msg.Add("; no crash note could be written in ").Add(g_state.folder).Add("\n");
        WriteAll(STDERR_FILENO, msg.text(), msg.size());
        if (fd >= 0) {
            WriteHeader(fd, now, std::string_view(cause.text(), cause.size()));
            g_state.noteFd = fd;
            backward::StackTrace trace;
            void* pc = nullptr;
#if defined(__x86_64__)
            pc = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
            pc = reinterpret_cast<void*>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#endif
            if (pc)
                trace.load_from(pc, kTraceDepth, context, info->si_addr);
            else
                trace.load_here(kTraceDepth, context, info->si_addr);
            WriteTrace(fd, trace);
            g_state.noteFd = -1;
            ::close(fd);
        }
        Log::FlushFile();
    }
    // SA_RESETHAND put back the default action and SA_NODEFER lets it act at once.
    ::raise(sig);
    ::_exit(128 + sig);
}

std::string Demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

[[noreturn]] void OnTerminate() {
    std::string cause = "std::terminate was called without an active exception";
    if (std::exception_ptr current = std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        std::string typeName = type ? Demangle(type->name()) : std::string("unknown type");
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            cause = "uncaught exception " + typeName + ": " + e.what();
        } catch (...) {
            cause = "uncaught exception " + typeName;
        }
    }
    // Each line of a multi-line message stays inside the note's "Cause:" line.
    for (char& c : cause)
        if (c == '\n' || c == '\r') c = ' ';
    if (!g_state.crashed.exchange(true)) {
        UtcTime now = Now();
        int fd = OpenNote(now);
        if (fd >= 0) {
            WriteHeader(fd, now, cause);
            backward::StackTrace trace;
            trace.load_here(kTraceDepth);
            WriteTrace(fd, trace);
            ::close(fd);
            Log::Errorf("Crash: {}; crash note written to {}", cause, g_state.path);
        } else {
            Log::Errorf("Crash: {}; no crash note could be written in {}", cause, g_state.folder);
        }
        Log::FlushFile();
    }
    // Die of SIGABRT as an unhandled exception does, without a second note.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

void CrashHandler::Install(std::string_view program, const std::string& folder) {
    CopyCut(program, g_state.program, sizeof g_state.program);
    SetFolder(folder);
    if (!g_altStack) {
        g_altStack = std::make_unique<char[]>(kAltStackSize);
        stack_t stack{};
        stack.ss_sp = g_altStack.get();
        stack.ss_size = kAltStackSize;
        ::sigaltstack(&stack, nullptr);
    }
    for (int sig : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
        sigfillset(&action.sa_mask);
        sigdelset(&action.sa_mask, sig);
        sigdelset(&action.sa_mask, SIGALRM);  // the watchdog must get through
        ::sigaction(sig, &action, nullptr);
    }
    std::set_terminate(&OnTerminate);
}

void CrashHandler::SetFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
    std::string text = (ec ? std::filesystem::path(folder) : absolute.lexically_normal()).string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    CopyCut(text, g_state.folder, sizeof g_state.folder);
}

std::string CrashHandler::Folder() { return g_state.folder; }

}  // namespace eng
