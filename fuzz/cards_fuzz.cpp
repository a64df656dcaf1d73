// data/cards.json through its loader: bad data must end in DesignDataError.
#include "fuzz_input.h"
#include "platform/core/design_data.h"
#include "upgrades/card_manager.h"
#include "upgrades/upgrade_data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string& path = fuzz::File("cards.json").Write(fuzz::Text(data, size));
    try {
        (void)CardDeal::Load(path);
        (void)UpgradeDataFiles::LoadCards(path);
    } catch (const eng::DesignDataError&) {
    }
    return 0;
}
