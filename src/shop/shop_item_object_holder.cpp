/*
 * Switches an item's scene objects on while that item is worn and off otherwise. A piece takes the
 * state from storage by itself in Start, and UpdateAllOutfit later takes it from the shop's items
 * in memory; both paths end in Show.
 */
#include "shop/shop_item_object_holder.h"

#include <exception>

#include "persistence/storage_data.h"
#include "persistence/storage_service.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "shop/shop_manager.h"
#include "shop/stored_shop_state.h"

void ShopItemObjectHolder::Show(bool shown) {
    shown_ = shown;
    for (const auto& ref : outfitObj)
        if (eng::Object* o = ref.get()) o->SetActive(shown);
}

void ShopItemObjectHolder::Start() {
    if (!storageService) storageService = StorageService::Instance();
    StorageService* storage = storageService.get();
    StorageData* shopData = storage ? storage->GetData(StorageCommonKeyType::Shop) : nullptr;
    // With nothing stored, Start returns before Show, and the objects keep the active state they
    // were built with.
    if (!shopData || !shopData->Exists()) {
        eng::Log::Error(StoredShopState::kNoRegister);
        return;
    }
    std::vector<std::string> texts;
    try {
        texts = shopData->ReadArray();
    } catch (const std::exception& e) {
        eng::Log::Errorf("ShopItemObjectHolder '{}': the stored outfits cannot be read ({})", gameObject().name(), e.what());
        return;
    }
    auto state = StoredShopState::Find(texts, id, /*logMismatch=*/true);
    if (!state) return;
    Show(*state == ShopItemState::Equipped);
}

void ShopItemObjectHolder::UpdateAllOutfit(ShopManager& manager) {
    for (const auto& ref : manager.shopItemObjectHolders) {
        ShopItemObjectHolder* holder = ref.get();
        if (!holder) continue;
        const ShopItem* item = manager.GetShopItem(holder->id);
        // An id the shop does not have gives nullptr, which hides the piece.
        holder->Show(item && item->state == ShopItemState::Equipped);
    }
}
