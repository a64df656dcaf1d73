/*
 * Checks WAV reading and writing through real files in the test temp directory: a 16-bit round
 * trip, a hand-built float header with an open data size, and paths or contents that must raise
 * WavError.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/audio/wav_file.h"

namespace {

// The process id keeps test processes that run side by side from overwriting each other's files.
std::string Temp(const char* name) { return ::testing::TempDir() + std::to_string(::getpid()) + "-" + name; }

TEST(WavFile, SixteenBitRoundTripKeepsRateChannelsAndSamples) {
    std::vector<float> s{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
    eng::AudioClip clip("c", s, 22050, 2);
    eng::WriteWav(Temp("rt.wav"), clip);
    auto back = eng::ReadWav(Temp("rt.wav"));
    EXPECT_EQ(back->frequency(), 22050);
    EXPECT_EQ(back->channels(), 2);
    ASSERT_EQ(back->samples().size(), s.size());
    // One 16-bit step is 1/32768, so the tolerance allows for just over one step of rounding.
    for (size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(back->samples()[i], s[i], 1.0f / 32000.0f) << i;
}

// The header OpenAL Soft's wave writer uses: extensible, 32-bit float, and a data
// size left open while it is still writing.
TEST(WavFile, ReadsExtensibleFloatWithAnOpenDataSize) {
    std::vector<unsigned char> f;
    auto put = [&](const void* p, size_t n) { f.insert(f.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n); };
    auto u16 = [&](uint16_t v) { put(&v, 2); };
    auto u32 = [&](uint32_t v) { put(&v, 4); };
    put("RIFF", 4); u32(0xFFFFFFFFu); put("WAVE", 4);
    // The 40 bytes are 16 of basic format, 8 of extension fields and a 16-byte sub-format.
    put("fmt ", 4); u32(40);
    u16(0xFFFE); u16(1); u32(48000); u32(48000 * 4); u16(4); u16(32);
    u16(22); u16(32); u32(4);  // cbSize, valid bits, channel mask
    // The length is passed explicitly because the literal contains zero bytes, at which a string
    // function would stop.
    u16(3); put("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);  // float sub-format
    // The size cannot be true, so the reader has to go by what the file holds: 12 bytes, three
    // samples.
    put("data", 4); u32(0xFFFFFFFFu);
    for (float v : {0.25f, -0.75f, 0.5f}) put(&v, 4);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ReadWav opens it.
    std::ofstream(Temp("ext.wav"), std::ios::binary).write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    auto c = eng::ReadWav(Temp("ext.wav"));
    EXPECT_EQ(c->frequency(), 48000);
    EXPECT_EQ(c->samples(), (std::vector<float>{0.25f, -0.75f, 0.5f}));
}

TEST(WavFile, MissingOrForeignFilesThrow) {
    EXPECT_THROW(eng::ReadWav(Temp("none.wav")), eng::WavError);
    std::ofstream(Temp("text.wav")) << "not a sound at all";
    EXPECT_THROW(eng::ReadWav(Temp("text.wav")), eng::WavError);
    // Opening an output stream does not create directories, so the write fails at the missing
    // folder.
    EXPECT_THROW(eng::WriteWav(Temp("no/such/dir/x.wav"), eng::AudioClip("c", {0.0f}, 8000)), eng::WavError);
}

}  // namespace
