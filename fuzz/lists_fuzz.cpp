// Stored lists ("&" between elements) and the outfit shop's "id@state" elements: a
// list's text is its elements joined again; an element is read or refused, and a
// read one is written back to the same reading.
#include "fuzz_input.h"
#include "persistence/storage_data.h"
#include "shop/stored_shop_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    const std::vector<std::string> elements = StorageData::Split(text);
    if (elements.empty() || StorageData::Join(elements) != text) std::abort();
    for (const std::string& e : elements) {
        if (const auto stored = StoredShopState::Parse(e)) {
            const auto again = StoredShopState::Parse(StoredShopState::Format(stored->id, stored->state));
            if (!again || again->id != stored->id || again->state != stored->state) std::abort();
        }
    }
    for (int id = 0; id < static_cast<int>(elements.size()) + 2; ++id)
        (void)StoredShopState::Find(elements, id, /*logMismatch=*/true);
    return 0;
}
