#pragma once
// The fonts installed on this machine, found through fontconfig by family and style,
// so the game needs no font paths of one distribution. Each lookup answers the
// installed face fontconfig ranks best, which is another family when the one asked
// for is missing (the answer says which).
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng::render {

struct FontMatch {
    std::string file;
    std::vector<std::string> families;  // the face's own family names, the main one first
    std::string style;   // "Bold", "Oblique", ...
    bool color = false;  // a colour (emoji) font
    // True when `family` is one of the face's family names (any case).
    bool IsFamily(const std::string& family) const;
};

class SystemFonts {
public:
    // Loads fontconfig's configuration and font list (fontconfig keeps them cached on disk).
    SystemFonts();
    ~SystemFonts();
    SystemFonts(const SystemFonts&) = delete;
    SystemFonts& operator=(const SystemFonts&) = delete;

    // The best installed face for `family` in that style; with `color`, colour faces
    // rank first. None when fontconfig knows no font at all.
    std::optional<FontMatch> Find(const std::string& family, bool bold, bool italic, bool color) const;

private:
    struct Config;
    std::unique_ptr<Config> config_;
};

}  // namespace eng::render
