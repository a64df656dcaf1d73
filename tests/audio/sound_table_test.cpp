/*
 * Checks the game's own sound table and the parser behind it. The tests of content share one
 * loaded table and compare names, levels, lengths, loop seams and the likeness of clips. The
 * others hand JSON text to SoundBank::Parse and look at the error it throws, at the defaults it
 * leaves, or at whether clips rendered together equal those that Synth::Render makes one by one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/sound_table.h"
#include "platform/audio/synth.h"

#include <nlohmann/json.hpp>
#include <string>

namespace {

// Every name the game's code plays, and the guns' shot sounds.
const char* const kNames[] = {"MenuMusic", "GameMusic", "Click1",    "Buy",       "NoMoney",        "Equip",
                              "Coin",      "CountDown", "Laugh",     "LevelUp",   "Lose",           "EnemyHit",
                              "EnemyDead", "EnemyExplosion", "Spin", "SpinWin",   "PistolShot",     "ShotgunShot",
                              "RifleShot", "SMGShot",   "TPPistolShot"};

// Loaded at the first call and kept for the rest of the run, since the tests only read it. If Load
// throws, the static stays unset and the next test that calls this tries again.
const SoundTable& Table() {
    static const SoundTable t = SoundTable::Load();
    return t;
}

// Normalised correlation of two clips over their common length.
double Similarity(const eng::AudioClip& a, const eng::AudioClip& b) {
    // The tail of the longer clip is ignored, and both clips are lined up at their first sample.
    size_t n = std::min(a.samples().size(), b.samples().size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        ab += a.samples()[i] * b.samples()[i];
        aa += a.samples()[i] * a.samples()[i];
        bb += b.samples()[i] * b.samples()[i];
    }
    // Loudness cancels out: {1, 1} against {0.5, 0.5} gives 1 / sqrt(2 * 0.5) = 1. A silent or
    // empty clip counts as unlike everything, which also avoids a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

TEST(SoundTable, HoldsEveryNameTheGamePlaysWithAudibleClips) {
    for (const char* name : kNames) {
        const SoundEffect* fx = Table().Find(name);
        // Asserted, not expected, because the lines below dereference the effect.
        ASSERT_NE(fx, nullptr) << name;
        ASSERT_FALSE(fx->Sounds.empty()) << name;
        for (const auto& clip : fx->Sounds) {
            // The lower bound rejects clips too quiet to notice; the upper one is full scale,
            // beyond which samples would clip.
            EXPECT_GT(clip->Peak(), 0.3f) << name;
            EXPECT_LE(clip->Peak(), 1.0f) << name;
            EXPECT_GT(clip->length(), 0.01f) << name;
            EXPECT_LT(clip->length(), 12.0f) << name;
        }
        EXPECT_GT(fx->Settings.Volume, 0.0f) << name;
        EXPECT_LE(fx->Settings.Volume, 1.0f) << name;
    }
    EXPECT_GE(Table().sources, 4);  // two music loops and room for effects
}

TEST(SoundTable, MusicIsTwoSeamlessLoopsAndEffectsDoNotLoop) {
    for (const auto& fx : Table().effects) {
        bool music = fx->Name == "MenuMusic" || fx->Name == "GameMusic";
        // Compared as two truth values, so an effect wrongly marked as music fails just like music
        // that is not marked.
        EXPECT_EQ(fx->Settings.SoundType == SoundType::Music, music) << fx->Name;
        EXPECT_EQ(fx->Settings.Loop, music) << fx->Name;
        if (!music) continue;
        const auto& s = fx->Sounds.front()->samples();
        // The largest step between neighbouring samples serves as the limit for the seam, so each
        // clip is measured against itself. A larger jump from the last sample to the first could
        // be heard as a click on every round.
        float maxStep = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
        // Going round the loop is no bigger a step than any inside it.
        EXPECT_LE(std::fabs(s.front() - s.back()), maxStep) << fx->Name;
        EXPECT_GT(fx->Sounds.front()->length(), 4.0f) << fx->Name;
    }
}

TEST(SoundTable, NoTwoSoundsAreAlike) {
    std::vector<std::pair<std::string, eng::AudioClipRef>> clips;
    for (const auto& fx : Table().effects)
        for (const auto& c : fx->Sounds) clips.emplace_back(fx->Name, c);
    // Starting at i + 1 compares each pair once and no clip with itself; the clips of one effect
    // are compared with each other too.
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_LT(Similarity(*clips[i].second, *clips[j].second), 0.9)
                << clips[i].first << " and " << clips[j].first;
}

TEST(SoundTable, BadTableFilesAreReportedWithTheirEntry) {
    EXPECT_THROW(SoundTable::Load("/nonexistent/sounds.json"), eng::SoundBankError);
    try {
        eng::SoundBank::Parse(R"({"clips": {}, "effects": [{"Name": "Coin", "Sounds": ["Nope"]}]})", "t.json");
        // Reached only if Parse returns without throwing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const eng::SoundBankError& e) {
        EXPECT_STREQ(e.what(), "t.json: effect \"Coin\" names the unknown clip \"Nope\"");
    }
    EXPECT_THROW(eng::SoundBank::Parse(R"({"clips": {}, "effects": [{"Name": "X", "Settings": {"SoundType": "Loud"}}]})", "t"),
                 eng::SoundBankError);
    // The number is well-formed JSON but too large for a double, and it has to surface as the same
    // error type as any other bad table.
    EXPECT_THROW(eng::SoundBank::Parse(R"({"sources": 1e999})", "t"), eng::SoundBankError);  // past a double
    // An effect that names no settings plays as the design asks: a random clip at full
    // volume, once, as an effect.
    auto bank = eng::SoundBank::Parse(R"({"clips": {}, "effects": [{"Name": "Bare"}]})", "t");
    SoundTable t = SoundTable::FromBank(bank);
    ASSERT_EQ(t.effects.size(), 1u);
    const SoundSetting& bare = t.effects[0]->Settings;
    EXPECT_TRUE(bare.RandomPlay);
    EXPECT_EQ(bare.Volume, 1.0f);
    EXPECT_EQ(bare.Pitch, 1.0f);
    EXPECT_FALSE(bare.Loop);
    EXPECT_FALSE(bare.PlayOnStart);
    EXPECT_EQ(bare.SoundType, SoundType::SFX);
    // Leaving out the clips is allowed and gives an empty list, whereas naming an unknown clip is
    // an error.
    EXPECT_TRUE(t.effects[0]->Sounds.empty());
}

// The clips are synthesised side by side: each still comes out as it does alone and
// under its own name, and of two bad clips the one first in the file is reported.
TEST(SoundTable, ClipsMadeSideBySideAreTheClipsMadeAlone) {
    nlohmann::json clips = nlohmann::json::object();
    const char* notes[] = {"C4", "E5 G5", "A3 - C4", "G6", "D4+F4", "B2 B3", "C5 C6 C7"};
    // Each clip differs in tempo, wave and notes, so a result stored under the wrong name would
    // show. Clip 3, for instance, is a square wave at 180 beats a minute playing G6.
    for (int i = 0; i < 7; ++i)
        clips["clip" + std::to_string(i)] = {
            {"bpm", 120 + 20 * i},
            {"tracks", {{{"wave", i % 2 ? "square" : "sine"}, {"step", 0.25}, {"gain", 0.4}, {"notes", notes[i]}}}}};
    const nlohmann::json table = {{"clips", clips}, {"effects", nlohmann::json::array()}};
    const eng::SoundBank bank = eng::SoundBank::Parse(table.dump(), "t.json");
    ASSERT_EQ(bank.clips.size(), 7u);
    for (auto it = clips.begin(); it != clips.end(); ++it) {
        const eng::AudioClipRef alone = eng::Synth::Render(it.key(), it.value());
        // Checked first, because at() throws for a missing key and would hide which clip was lost.
        ASSERT_TRUE(bank.clips.count(it.key())) << it.key();
        // Exact equality with no tolerance: rendering must not depend on what else is being
        // rendered at the time.
        EXPECT_EQ(bank.clips.at(it.key())->samples(), alone->samples()) << it.key();
    }

    nlohmann::json bad = table;
    // Two clips are broken so that either could fail first while they render side by side. The
    // object keeps its keys sorted, so clip2 precedes clip5 in the text and must be the one
    // reported on every run.
    bad["clips"]["clip2"]["tracks"][0]["wave"] = "hum";
    bad["clips"]["clip5"]["tracks"][0]["wave"] = "buzz";
    try {
        eng::SoundBank::Parse(bad.dump(), "t.json");
        ADD_FAILURE() << "a bad clip passed";
    } catch (const eng::SoundBankError& e) {
        EXPECT_NE(std::string(e.what()).find("sound 'clip2'"), std::string::npos) << e.what();
    }
}

}  // namespace
