// A saved card text ("4X1X0X2"): read or SavedCardError; a text read is written back
// to the same reading.
#include "fuzz_input.h"
#include "upgrades/card_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    CardRegistry card;
    try {
        (void)CardRegistry::SavedId(text);
        card.UpdateFromSavedData(text);
    } catch (const SavedCardError&) {
        return 0;
    }
    CardRegistry again;  // a card's own text is read without fault
    again.UpdateFromSavedData(card.GetSaveableData());
    if (again.GetSaveableData() != card.GetSaveableData()) std::abort();
    return 0;
}
