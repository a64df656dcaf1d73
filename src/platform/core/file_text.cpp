#include "platform/core/file_text.h"

#include <algorithm>
#include <fstream>

namespace eng {

std::string SizeText(size_t bytes) {
    auto whole = [](size_t v, size_t unit) { return v % unit == 0; };
    if (bytes >= (1u << 20) && whole(bytes, 1u << 20)) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && whole(bytes, 1u << 10)) return std::to_string(bytes >> 10) + " KiB";
    if (bytes >= (1u << 20)) return std::to_string((bytes + (1u << 19)) >> 20) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::optional<std::string> ReadFileText(const std::string& path, size_t maxBytes, std::string_view what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in pieces up to one byte past the limit: the size the file system reports
    // is not trusted (a pipe or a device has none, a file may grow meanwhile).
    std::string text;
    char buf[64 * 1024];
    while (in && text.size() <= maxBytes) {
        in.read(buf, static_cast<std::streamsize>(std::min(sizeof buf, maxBytes + 1 - text.size())));
        text.append(buf, static_cast<size_t>(in.gcount()));
    }
    if (text.size() > maxBytes)
        throw FileTooLarge("'" + path + "' is larger than the limit of " + SizeText(maxBytes) + " for " +
                           std::string(what));
    return text;
}

}  // namespace eng
