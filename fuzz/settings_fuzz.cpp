// The settings file and every desktop setting read from it: bad JSON must end in
// SettingsError; a bad value is a problem the reader names, never a throw.
#include <vector>

#include "fuzz_input.h"
#include "platform/core/desktop_settings.h"
#include "platform/core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("settings.json").Write(fuzz::Text(data, size));
    eng::Settings settings;
    try {
        settings.LoadFile(path);
    } catch (const eng::SettingsError&) {
        return 0;
    }
    std::vector<std::string> problems;
    (void)eng::DesktopSettings::Read(settings, problems);
    return 0;
}
