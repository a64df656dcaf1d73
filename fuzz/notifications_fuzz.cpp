// notifications.json of the data folder: an unreadable file is logged and set aside,
// never thrown.
#include "fuzz_input.h"
#include "platform/notifications/notification_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("notifications.json").Write(fuzz::Text(data, size));
    eng::DesktopNotifications schedule(path);
    return 0;
}
