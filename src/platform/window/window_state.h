#pragma once
// The window's size, place and fullscreen flag, remembered between launches in a
// small JSON file beside the settings file, rewritten whole (temp file, then rename)
// so that a crash mid-write never leaves half a file.
#include <optional>
#include <string>

namespace eng {

struct WindowState {
    // A desktop's landscape window; shrunk to the display where it opens (see
    // WindowOptions::fitToDisplay).
    int width = 1280;
    int height = 720;
    std::optional<int> x, y;  // none: let the desktop place the window
    bool fullscreen = false;
    bool maximized = false;

    // The remembered state, or none when the file is missing. A damaged file logs a
    // warning naming it and gives none (the defaults), and is replaced at the next save.
    static std::optional<WindowState> Load(const std::string& path);
    // Writes atomically; a failure logs a warning (the game goes on).
    bool Save(const std::string& path) const;
    // "<folder of the settings file>/window.json".
    static std::string DefaultPath(const std::string& settingsFile);
};

}  // namespace eng
