#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "audio/sound_table.h"
#include "platform/audio/wav_file.h"
#include "support/run_tarnwick.h"
#include "support/temp_dir.h"

namespace {

using testing_support::RunTarnwick;
namespace fs = std::filesystem;

TEST(SoundCommands, ExportWritesOneWavPerSoundName) {
    testing_support::TempDir tmp;  // removed with the test
    const fs::path dir = tmp.path();
    auto [rc, out] = RunTarnwick("sounds --export " + (dir / "out").string());
    ASSERT_EQ(rc, 0) << out;
    SoundTable table = SoundTable::Load();
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "out")) files += e.path().extension() == ".wav";
    EXPECT_EQ(files, table.effects.size());
    // The clips of an effect follow each other a quarter second apart: 11025 silent
    // samples at the table's 44.1 kHz, mono.
    constexpr size_t kGap = 11025;
    size_t joined = 0;
    for (const auto& fx : table.effects) {
        auto clip = eng::ReadWav((dir / "out" / (fx->Name + ".wav")).string());
        ASSERT_EQ(clip->frequency(), 44100) << fx->Name;
        ASSERT_EQ(clip->channels(), 1) << fx->Name;
        const std::vector<float>& got = clip->samples();
        size_t at = 0;
        for (size_t i = 0; i < fx->Sounds.size(); ++i) {
            if (i > 0) {
                ASSERT_LE(at + kGap, got.size()) << fx->Name;
                for (size_t k = 0; k < kGap; ++k) ASSERT_EQ(got[at + k], 0.0f) << fx->Name << " gap " << i;
                at += kGap;
            }
            const std::vector<float>& want = fx->Sounds[i]->samples();
            ASSERT_LE(at + want.size(), got.size()) << fx->Name << " clip " << i;
            // 16-bit samples in the file: within one step of 1/32768.
            for (size_t k = 0; k < want.size(); k += 97) ASSERT_NEAR(got[at + k], want[k], 1.0f / 16384) << fx->Name;
            at += want.size();
        }
        EXPECT_EQ(got.size(), at) << fx->Name << ": nothing after the last clip";
        joined += fx->Sounds.size() > 1;
    }
    EXPECT_GT(joined, 0u) << "no effect of several clips: the gap went untested";
}

TEST(SoundCommands, PlayRefusesUnknownNamesAndMissingOptions) {
    auto [rc, out] = RunTarnwick("sounds --play NoSuchSound");
    EXPECT_EQ(rc, 2);
    EXPECT_NE(out.find("no sound named 'NoSuchSound'"), std::string::npos) << out;
    EXPECT_NE(out.find("Coin"), std::string::npos) << out;  // the names it knows
    auto [rcNone, outNone] = RunTarnwick("sounds");
    EXPECT_EQ(rcNone, 2);
    EXPECT_NE(outNone.find("--export DIR or --play NAME"), std::string::npos) << outNone;
}

TEST(SoundCommands, WithoutADeviceThereIsOneWarningAndNoLibraryChatter) {
    auto [rc, out] = RunTarnwick("--set audio.device=tarnwick-no-such-device sounds --play Coin");
    EXPECT_EQ(rc, 2);
    std::istringstream lines(out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    // Exactly two lines, the warning and the command's own answer; a message printed by the audio
    // library would make a third.
    ASSERT_EQ(got.size(), 2u) << out;
    EXPECT_NE(got[0].find("[warning] Audio: no sound device (device 'tarnwick-no-such-device' cannot be opened"),
              std::string::npos)
        << out;
    EXPECT_EQ(got[1], "no sound device: nothing to play on");
}

// The real output path: OpenAL Soft is told, through its configuration file, to
// write what it mixes to a WAV file instead of a sound card.
TEST(SoundCommands, PlayingCoinThroughOpenALReachesTheOutput) {
    testing_support::TempDir tmp;
    const fs::path dir = tmp.path();
    fs::path wav = dir / "mixed.wav", conf = dir / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav.string() << "\n";
    auto [rc, out] = RunTarnwick("sounds --play Coin", "ALSOFT_CONF=" + conf.string());
    ASSERT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("playing 'Coin' on OpenAL Soft, device"), std::string::npos) << out;
    auto mixed = eng::ReadWav(wav.string());
    // Count the frames that carry sound: the coin is about a third of a second long.
    size_t loud = 0;
    const size_t ch = static_cast<size_t>(mixed->channels());
    for (size_t i = 0; i + ch <= mixed->samples().size(); i += ch)
        if (std::fabs(mixed->samples()[i]) > 0.01f) ++loud;
    float loudSeconds = static_cast<float>(loud) / static_cast<float>(mixed->frequency());
    EXPECT_GT(mixed->Peak(), 0.1f);
    EXPECT_GT(loudSeconds, 0.15f);
    EXPECT_LT(loudSeconds, 0.6f);
}

}  // namespace
