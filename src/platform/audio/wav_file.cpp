/*
 * Turns audio clips into WAV bytes and back. Writing builds the whole 16-bit PCM file in memory
 * before opening the target; reading loads the whole file, walks its chunks up to the samples and
 * converts them to floats. Both directions take numbers apart byte by byte in little-endian order,
 * so the host's byte order does not matter.
 */
#include "platform/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller must make sure that `at + bytes` lies inside the data. Two bytes 34 12 give 0x1234.
uint32_t Get(const std::vector<unsigned char>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(d[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

}  // namespace

void WriteWav(const std::string& path, const AudioClip& clip) {
    const uint32_t dataBytes = static_cast<uint32_t>(clip.samples().size() * 2);
    const uint16_t channels = static_cast<uint16_t>(clip.channels());
    const uint32_t rate = static_cast<uint32_t>(clip.frequency());
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, channels);
    Put32(out, rate);
    // Bytes per second, then bytes per frame: stereo at 44100 Hz gives 176400 and 4.
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    // Clamping comes first, since a sample of 1.5 would not fit 16 bits after scaling. Both ends
    // are symmetric: -1 becomes -32767.
    for (float s : clip.samples())
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw WavError("cannot write '" + path + "'");
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) throw WavError("writing '" + path + "' failed");
}

AudioClipRef ReadWav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw WavError("cannot read '" + path + "'");
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        throw WavError("'" + path + "' is not a WAV file");

    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    size_t dataAt = 0, dataSize = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size = Get(d, at + 4, 4);
        size_t body = at + 8;
        // A writer that never finished leaves the size open; take what is there.
        size_t avail = std::min<size_t>(size, d.size() - body);
        if (std::memcmp(&d[at], "fmt ", 4) == 0 && avail >= 16) {
            format = static_cast<uint16_t>(Get(d, body, 2));
            channels = static_cast<uint16_t>(Get(d, body + 2, 2));
            rate = Get(d, body + 4, 4);
            bits = static_cast<uint16_t>(Get(d, body + 14, 2));
            // An extensible header keeps the real format code at the start of its sub-format
            // field, 24 bytes into the chunk.
            if (format == kFormatExtensible && avail >= 26) format = static_cast<uint16_t>(Get(d, body + 24, 2));
        } else if (std::memcmp(&d[at], "data", 4) == 0) {
            dataAt = body;
            dataSize = avail;
            // The walk ends here, so the format chunk has to come before the data.
            break;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        at = body + size + (size & 1u);
    }
    // Zero can stand for "no data found" because a chunk body starts at byte 20 at the earliest.
    if (channels == 0 || rate == 0 || dataAt == 0) throw WavError("'" + path + "' has no format or no data");
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) throw WavError("'" + path + "': unsupported sample format " + std::to_string(format) + "/" +
                                     std::to_string(bits) + " bits");
    const size_t width = bits / 8u;
    size_t count = dataSize / width;
    // Drops an incomplete last frame: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are
    // kept.
    count -= count % channels;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        size_t at = dataAt + i * width;
        uint32_t raw = Get(d, at, static_cast<int>(width));
        float v;
        if (flt) {
            std::memcpy(&v, &raw, sizeof v);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 gives -1.
            v = (static_cast<float>(raw) - 128.0f) / 128.0f;
        } else {
            // Sign-extend from the sample width.
            int shift = 32 - bits;
            // For 24 bits, 0xFFFFFF shifts up to 0xFFFFFF00 and back down to -1.
            int32_t s = static_cast<int32_t>(raw << shift) >> shift;
            v = static_cast<float>(s) / static_cast<float>(1u << (bits - 1));
        }
        samples[i] = v;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    return std::make_shared<AudioClip>(name, std::move(samples), static_cast<int>(rate), channels);
}

}  // namespace eng
