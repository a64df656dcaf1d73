/*
 * Checks that the buffer covers the whole picture, then has stb_image_write encode it and turns a
 * failure into a message.
 */
#include "platform/window/png_file.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace eng {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // Four bytes a pixel: 2 x 2 needs 16. A longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no pixels to write";
        return false;
    }
    // Cleared so that an older error is not reported as this one's.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = errno ? std::strerror(errno) : "the PNG encoder failed";
        return false;
    }
    return true;
}

}  // namespace eng
