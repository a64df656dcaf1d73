/*
 * Turns the outfit JSON into an OutfitCatalogue, checking values while they are read so that code
 * using the catalogue need not check them again. Load opens the file and hands it to Read, which
 * reads the items in list order, then checks that the slots have their defaults, and takes the
 * gifts last because each gift id is looked up among the items already read. Problems are reported
 * through Fail on the node concerned, and the code after such a call relies on it not returning.
 */
#include "shop/outfit_catalogue.h"

#include <array>
#include <cctype>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/core/design_data.h"

namespace {

using eng::DataNode;

constexpr std::array<std::pair<std::string_view, OutfitItemPlacement>, 4> kPlacements{{
    {"Hat", OutfitItemPlacement::Hat},
    {"Shirt", OutfitItemPlacement::Shirt},
    {"Pants", OutfitItemPlacement::Pants},
    {"Everything", OutfitItemPlacement::Everything},
}};

constexpr std::array<std::pair<std::string_view, UsedCurrencyType>, 2> kCurrencies{{
    {"MainGameCurrency", UsedCurrencyType::MainGameCurrency},
    {"RewardAds", UsedCurrencyType::RewardAds},
}};

// The primitives a part may be; figures and effects are not outfit parts.
constexpr std::array<std::pair<std::string_view, eng::VisualShape>, 5> kShapes{{
    {"Box", eng::VisualShape::Box},
    {"Sphere", eng::VisualShape::Sphere},
    {"Capsule", eng::VisualShape::Capsule},
    {"Cylinder", eng::VisualShape::Cylinder},
    {"Cone", eng::VisualShape::Cone},
}};

// Gives 0 to 15, or -1 for a character that is not a hexadecimal digit. The cast to unsigned char
// matters because tolower is undefined for most negative values, and a non-ASCII byte can be a
// negative char.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
eng::Color ReadColor(const DataNode& node) {
    const std::string text = node.Text();
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        node.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + text + "\"");
    // Alpha keeps this 1 when the text has only six digits: the loop below runs three times for 7
    // characters and four times for 9.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) node.Fail("expected hexadecimal digits in the colour \"" + text + "\"");
        // For "#FF8000" the green pair gives hi 8 and lo 0, so 8 * 16 + 0 = 128, and 128 / 255 is
        // about 0.502.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

eng::Vector3 ReadVector(const DataNode& node, float min, float max) {
    if (!node.IsArray() || node.size() != 3) node.Fail("expected a list of three numbers [x, y, z]");
    return {node.At(0).Float(min, max), node.At(1).Float(min, max), node.At(2).Float(min, max)};
}

OutfitPart ReadPart(const DataNode& node) {
    node.OnlyKeys({"shape", "offset", "scale", "euler", "color", "emission"});
    OutfitPart p;
    p.shape = node.Field("shape").Member(kShapes);
    p.offset = ReadVector(node.Field("offset"), -5.0f, 5.0f);
    // The lower bound is above zero, so a part can be neither flattened to nothing nor mirrored by
    // a negative scale.
    p.scale = ReadVector(node.Field("scale"), 0.001f, 5.0f);
    if (auto e = node.Optional("euler")) p.euler = ReadVector(*e, -360.0f, 360.0f);
    p.color = ReadColor(node.Field("color"));
    p.emission = node.FloatOr("emission", 0.0f, 0.0f, 1.0f);
    return p;
}

OutfitLook ReadLook(const DataNode& node) {
    node.OnlyKeys({"shirt", "pants", "parts"});
    OutfitLook look;
    if (auto s = node.Optional("shirt")) look.shirt = ReadColor(*s);
    if (auto p = node.Optional("pants")) look.pants = ReadColor(*p);
    if (auto parts = node.Optional("parts"))
        for (const DataNode& part : parts->Items()) look.parts.push_back(ReadPart(part));
    return look;
}

ShopItemDataObject ReadItem(const DataNode& raw, size_t index) {
    const DataNode node = raw.Named("name");
    node.OnlyKeys({"id", "name", "placement", "isDefaultItem", "UsedCurrency", "price", "isSpecial", "specialItemMsg",
                   "specialItemMsgToast", "look"});
    ShopItemDataObject item;
    item.id = node.Field("id").Int(0);
    // Find uses the id as an index into the items, so an id that differed from its position would
    // fetch another item. The same test rules out duplicate ids.
    if (static_cast<size_t>(item.id) != index)
        node.Field("id").Fail(fmt::format("must equal the item's position in the list ({})", index));
    item.name = node.Field("name").NonEmptyText();
    item.placement = node.Field("placement").Member(kPlacements);
    item.isDefaultItem = node.BoolOr("isDefaultItem", false);
    item.isSpecial = node.BoolOr("isSpecial", false);
    if (auto c = node.Optional("UsedCurrency")) item.UsedCurrency = c->Member(kCurrencies);
    item.price = node.IntOr("price", 0, 0);
    item.look = ReadLook(node.Field("look"));
    if (item.isSpecial) {
        item.specialItemMsg = node.TextOr("specialItemMsg", "GIFT");
        item.specialItemMsgToast = node.TextOr("specialItemMsgToast", "This skin is a gift!");
    } else if (node.Has("specialItemMsg") || node.Has("specialItemMsgToast")) {
        node.Fail("only a special item has specialItemMsg and specialItemMsgToast");
    }
    if (item.isDefaultItem) {
        if (item.isSpecial) node.Field("isSpecial").Fail("a default item cannot be special");
        if (item.placement == OutfitItemPlacement::Everything)
            node.Field("placement").Fail("a default item covers one slot (Hat, Shirt or Pants)");
        if (item.price != 0) node.Field("price").Fail("a default item is free (0)");
    }
    // An advertisement price is the number of ads to watch. At 0 the shop button's comparison of
    // the watched count with the price would let the item go at once, without a single ad. Default
    // items are exempt because the check above holds them to 0.
    if (item.UsedCurrency == UsedCurrencyType::RewardAds && item.price < 1 && !item.isDefaultItem && !item.isSpecial)
        node.Field("price").Fail("an item priced in advertisements needs at least 1");
    const DataNode look = node.Field("look");
    // Everything is 14, and 14 & 4 is 4, so it covers the shirt; Hat is 2, and 2 & 4 is 0. A
    // whole-body skin therefore has to give both colours and a hat neither.
    const bool coversShirt = Bits(item.placement) & Bits(OutfitItemPlacement::Shirt);
    const bool coversPants = Bits(item.placement) & Bits(OutfitItemPlacement::Pants);
    if (coversShirt != item.look.shirt.has_value())
        look.Fail(coversShirt ? "an item that covers the shirt gives its colour (\"shirt\")"
                              : "only an item that covers the shirt gives a \"shirt\" colour");
    if (coversPants != item.look.pants.has_value())
        look.Fail(coversPants ? "an item that covers the trousers gives their colour (\"pants\")"
                              : "only an item that covers the trousers gives a \"pants\" colour");
    if (item.placement == OutfitItemPlacement::Hat && item.look.parts.empty())
        look.Fail("a hat needs at least one part");
    return item;
}

}  // namespace

// Picks one colour to stand for the whole look. A hat has no shirt colour and so shows its first
// part; trousers show their own colour only when they have no parts.
eng::Color OutfitLook::Swatch() const {
    if (shirt) return *shirt;
    if (!parts.empty()) return parts.front().color;
    if (pants) return *pants;
    return eng::Color::white();
}

// An unset gift id of -1 gives nullptr. The result points into the items vector, so it holds only
// while that vector is neither changed nor destroyed.
const ShopItemDataObject* OutfitCatalogue::Find(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(id)];
}

std::vector<ShopItemDataObject> OutfitCatalogue::Defaults() const {
    std::vector<ShopItemDataObject> out;
    for (const ShopItemDataObject& item : items)
        if (item.isDefaultItem) out.push_back(item);
    return out;
}

std::string OutfitCatalogue::Path() { return eng::DesignData::PathOf("outfits.json"); }

OutfitCatalogue OutfitCatalogue::Load(const std::string& path) { return Read(eng::DataFile::Load(path)); }

OutfitCatalogue OutfitCatalogue::Read(const eng::DataFile& file) {
    const DataNode root = file.root();
    root.OnlyKeys({"_comment", "items", "gifts"});
    OutfitCatalogue c;
    const DataNode items = root.Field("items");
    const std::vector<DataNode> list = items.Items();
    for (size_t i = 0; i < list.size(); ++i) c.items.push_back(ReadItem(list[i], i));
    for (OutfitItemPlacement slot : {OutfitItemPlacement::Hat, OutfitItemPlacement::Shirt, OutfitItemPlacement::Pants}) {
        bool found = false;
        // Several defaults may share a slot; at least one is required. The comparison is for
        // equality because a default item covers a single slot.
        for (const ShopItemDataObject& item : c.items) found = found || (item.isDefaultItem && item.placement == slot);
        if (!found)
            items.Fail(fmt::format("no default item covers the {} slot",
                                   slot == OutfitItemPlacement::Hat ? "Hat" : slot == OutfitItemPlacement::Shirt ? "Shirt" : "Pants"));
    }

    const DataNode gifts = root.Field("gifts");
    gifts.OnlyKeys({"firstDay", "lastDay", "notification", "premium", "firstWeekStart", "firstWeekDays"});
    std::set<int> named;
    // Returns the gift's id once it is known to exist, to be special and to be unused by another
    // gift. The set is shared by the four calls below, and insert gives false in second for a
    // repeat: if firstDay and premium both name 3, the failure is reported at premium.
    auto gift = [&](const char* key) {
        const DataNode node = gifts.Field(key);
        const int id = node.Int(0);
        const ShopItemDataObject* item = c.Find(id);
        if (!item) node.Fail(fmt::format("names no item (there are {})", c.items.size()));
        if (!item->isSpecial) node.Fail(fmt::format("names \"{}\", which is not a special item", item->name));
        if (!named.insert(id).second) node.Fail(fmt::format("names \"{}\", which another gift names", item->name));
        return id;
    };
    c.gifts.firstDay = gift("firstDay");
    c.gifts.lastDay = gift("lastDay");
    c.gifts.notification = gift("notification");
    c.gifts.premium = gift("premium");
    // Without this key the start date keeps the default set in OutfitGifts.
    if (auto start = gifts.Optional("firstWeekStart")) {
        auto date = eng::DateTime::Parse(start->Text());
        if (!date) start->Fail("expected a date YYYY-MM-DD");
        c.gifts.firstWeekStart = date->Date();
    }
    c.gifts.firstWeekDays = gifts.IntOr("firstWeekDays", 7, 0, 366);
    return c;
}
