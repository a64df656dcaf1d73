#pragma once
// What every harness shares: the input as text, the input as a file for decoders
// that read a path (a private folder, one file rewritten per input), and a quiet log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The log's console would cost more than the decoding; sinks stay (none are added).
inline void Quiet() {
    static const bool done = [] {
        eng::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)done;
}

// A file holding the current input, in a folder only this process can reach,
// removed at exit. `name` is the file's name, for decoders that look at it.
class InputFile {
public:
    explicit InputFile(const std::string& name) {
        // In memory where the machine has it: a file rewritten per input on a disk
        // costs more than most decoders (30 times the executions on tmpfs).
        const char* base = std::getenv("TMPDIR");
        struct stat st {};
        const char* where = base && *base ? base : ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
        std::string folder = std::string(where) + "/tarnwick-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data())) std::abort();
        folder_ = folder;
        path_ = folder_ + "/" + name;
    }
    ~InputFile() {
        std::remove(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& Write(std::string_view text) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) std::abort();
        return path_;
    }
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_, path_;
};

// A file of the process's life (a harness keeps one static).
inline InputFile& File(const std::string& name) {
    static InputFile file(name);
    return file;
}

}  // namespace fuzz
