/*
 * Checks how a sound effect picks one of its clips: GetSound takes a bool to choose between random
 * and in-turn play, or an int to name a position outright. The bool form works through
 * playedIndex, so in-turn calls depend on the calls before them, and a position outside the list
 * throws.
 */
#include <gtest/gtest.h>

#include <set>

#include "audio/sound_effect.h"
#include "platform/core/random.h"

namespace {

eng::AudioClipRef Clip(const char* name) { return std::make_shared<eng::AudioClip>(name, std::vector<float>{0.0f}, 1000); }

TEST(SoundEffect, ClipChoiceInTurnRandomAndSingle) {
    SoundEffect fx;
    fx.Sounds = {Clip("A"), Clip("B"), Clip("C")};
    std::string order;
    for (int i = 0; i < 4; ++i) order += fx.GetSound(false)->name();
    // The index moves on before the clip is taken, so the positions run 1, 2, 0, 1 and wrap after
    // C.
    EXPECT_EQ(order, "BCAB");
    EXPECT_EQ(fx.playedIndex, 1);

    eng::Random::InitState(9);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        const auto& c = fx.GetSound(true);
        seen.insert(c->name());
        EXPECT_EQ(fx.Sounds[static_cast<size_t>(fx.playedIndex)], c);
    }
    EXPECT_EQ(seen.size(), 3u);

    SoundEffect one;
    one.Sounds = {Clip("only")};
    one.playedIndex = 7;
    EXPECT_EQ(one.GetSound(true)->name(), "only");
    EXPECT_EQ(one.GetSound(false)->name(), "only");
    EXPECT_EQ(one.playedIndex, 7);  // untouched with one clip
}

TEST(SoundEffect, OutOfRangeIndexAndNoClipsFailWithTheMessage) {
    SoundEffect fx;
    fx.Sounds = {Clip("A"), Clip("B")};
    // An int picks the overload by position; 1 is not read as random=true.
    EXPECT_EQ(fx.GetSound(1)->name(), "B");
    try {
        fx.GetSound(2);
        ADD_FAILURE();
    } catch (const SoundIndexOutOfRange& e) {
        EXPECT_STREQ(e.what(), "index Out Of Range. index: 2 Sound Count: 2");
    }
    SoundEffect empty;
    // With no clips both modes end in the same failure at index 0.
    for (bool random : {true, false}) {
        try {
            empty.GetSound(random);
            ADD_FAILURE();
        } catch (const SoundIndexOutOfRange& e) {
            EXPECT_STREQ(e.what(), "index Out Of Range. index: 0 Sound Count: 0");
        }
    }
}

}  // namespace
