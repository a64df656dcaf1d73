// One rule for every price in every shop: payable bright on its full-colour plate,
// short red and dimmed on a darkened plate.
#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/affordability.h"

namespace {

// Checks the price rule from the decision to the screen: whether a balance covers a price, which
// colours follow from that, and whether Show puts them on a text and a plate and takes them back.
// Brightness is the plain mean of red, green and blue; alpha is left out, so dimming is checked
// separately.
float Brightness(eng::Color c) { return (c.r + c.g + c.b) / 3.0f; }

TEST(Affordability, ABalanceCoversAPriceUpToItself) {
    // A price of 0 is payable even from a balance of -5, so comparing balance with price is not
    // the whole rule.
    struct Case {
        int64_t balance, price;
        bool payable;
    } cases[] = {{1000, 1000, true}, {999, 1000, false}, {1001, 1000, true}, {0, 0, true},
                 {0, 1, false},      {-5, 0, true},      {250, 1000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(affordability::CanPay(c.balance, c.price), c.payable) << c.balance << " for " << c.price;
}

TEST(Affordability, ShortPricesAreRedAndDimmedPayableOnesBright) {
    const eng::Color plates[] = {{0.98f, 0.66f, 0.13f, 1}, {0.30f, 0.72f, 0.36f, 1}, {0.35f, 0.37f, 0.45f, 1}};
    for (const eng::Color plate : plates) {
        const affordability::Look ok = affordability::For(true, plate);
        const affordability::Look shortOf = affordability::For(false, plate);
        EXPECT_EQ(ok.plate, plate) << "a payable plate keeps its own colour";
        EXPECT_EQ(ok.price.a, 1.0f);
        EXPECT_GT(Brightness(ok.price), 0.9f);
        EXPECT_GT(shortOf.price.r, 0.9f);
        EXPECT_LT(shortOf.price.g, 0.5f) << "red";
        EXPECT_LT(shortOf.price.a, 1.0f) << "dimmed";
        // The limit follows each plate: the grey one averages 0.39, so its darkened form must stay
        // below 0.195.
        EXPECT_LT(Brightness(shortOf.plate), Brightness(plate) * 0.5f);
        EXPECT_LT(Brightness(shortOf.plate), Brightness(ok.plate));
    }
}

class AffordabilityShowTest : public testing_support::EngineTest {};

TEST_F(AffordabilityShowTest, ShowColoursTheTextAndThePlateAndGoesBack) {
    eng::Object& o = E().CreateObject("Price");
    auto& text = o.AddComponent<eng::Text>();
    auto& plate = E().CreateObject("Plate").AddComponent<eng::Image>();
    const eng::Color orange{0.98f, 0.66f, 0.13f, 1};
    // The plate's own colour is passed in on each call, so the second call can restore orange
    // after the first has darkened it.
    affordability::Show(&text, &plate, false, orange);
    EXPECT_EQ(text.color, affordability::kShort);
    EXPECT_NE(plate.color, orange);
    affordability::Show(&text, &plate, true, orange);
    EXPECT_EQ(text.color, affordability::kPayable);
    EXPECT_EQ(plate.color, orange) << "the balance grew: bright again";
    affordability::Show(nullptr, nullptr, false, orange);  // either may be missing
}

}  // namespace
