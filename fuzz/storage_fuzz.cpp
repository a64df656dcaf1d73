// data/storage.json, the stored entries' keys and kinds: bad data must end in
// std::runtime_error naming the file.
#include <stdexcept>

#include "fuzz_input.h"
#include "persistence/storage_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("storage.json").Write(fuzz::Text(data, size));
    try {
        (void)StorageService::LoadData(path);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
