/*
 * Turns the JSON sound table into a SoundBank whose clips are already rendered. Load reads the
 * text and hands it to Parse, which checks the two numbers, renders the clips through RenderClips
 * and then builds the effects in table order. The clips have to come first, because an effect
 * looks them up by name. Errors in the JSON, in a lookup or in a patch leave as a SoundBankError,
 * and no partly filled bank is returned.
 */
#include "platform/audio/sound_bank.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/audio/synth.h"
#include "platform/core/file_text.h"
#include "platform/core/settings.h"

namespace eng {

using nlohmann::json;

std::string SoundBank::DefaultPath() { return Settings::Global().AssetsDir() + "/sounds.json"; }

SoundBank SoundBank::Load(const std::string& path) {
    std::optional<std::string> text;
    try {
        text = ReadFileText(path, FileLimits::kDesignData, "a design data file");
    } catch (const FileTooLarge& e) {
        throw SoundBankError(e.what());
    }
    if (!text) throw SoundBankError("cannot read the sound table '" + path + "'");
    return Parse(*text, path);
}

namespace {

// The clips are synthesised side by side (they are most of the start-up scene's
// cost); a clip that fails fails the table as the first one in the file's order.
void RenderClips(const json& clips, int rate, std::map<std::string, AudioClipRef>& out) {
    // These point into the JSON object, which the threads only read and which the caller keeps
    // alive during this call.
    std::vector<std::pair<const std::string*, const json*>> todo;
    for (auto it = clips.begin(); it != clips.end(); ++it) todo.emplace_back(&it.key(), &it.value());
    std::vector<AudioClipRef> done(todo.size());
    // Both vectors have one slot per clip, and a thread writes only the slots whose index it took,
    // so they need no lock.
    std::vector<std::exception_ptr> failed(todo.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < todo.size(); i = next++) {
            try {
                done[i] = Synth::Render(*todo[i].first, *todo[i].second, rate);
            } catch (...) {
                // An exception leaving a thread's function would end the process, so it is kept
                // here until the joins are done.
                failed[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too: 10 clips get 3 helpers, 4 threads in all, while 0 or 1 clip
    // starts none.
    for (size_t t = 1; t < std::min<size_t>(todo.size(), 4); ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    for (size_t i = 0; i < todo.size(); ++i) {
        // The lowest failed index wins, whichever thread failed first, so the reported clip does
        // not depend on timing.
        if (failed[i]) std::rethrow_exception(failed[i]);
        out[*todo[i].first] = std::move(done[i]);
    }
}

}  // namespace

SoundBank SoundBank::Parse(const std::string& jsonText, const std::string& origin) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        // parse_error, and out_of_range for a number past a double's range ("1e999").
        throw SoundBankError(origin + ": " + e.what());
    }
    auto fail = [&](const std::string& what) -> SoundBankError { return SoundBankError(origin + ": " + what); };
    if (!root.is_object()) throw fail("the sound table must be an object");

    SoundBank bank;
    try {
        bank.sources = root.value("sources", bank.sources);
        int rate = root.value("rate", Synth::kDefaultRate);
        if (bank.sources < 1) throw fail("\"sources\" must be at least 1");
        if (rate < 8000 || rate > 192000) throw fail("\"rate\" must be 8000..192000");
        // A missing key throws a json::exception, which is converted below. Errors made by fail()
        // match neither handler and pass through, so the origin is prefixed once.
        const json& clips = root.at("clips");
        if (!clips.is_object()) throw fail("\"clips\" must be an object");
        RenderClips(clips, rate, bank.clips);

        const json& effects = root.at("effects");
        if (!effects.is_array()) throw fail("\"effects\" must be a list");
        for (const json& e : effects) {
            SoundBankEffect fx;
            fx.name = e.at("Name").get<std::string>();
            // Without "Sounds" the effect has no clips; a clip listed twice is added twice.
            for (const json& c : e.value("Sounds", json::array())) {
                auto found = bank.clips.find(c.get<std::string>());
                if (found == bank.clips.end())
                    throw fail("effect \"" + fx.name + "\" names the unknown clip \"" + c.get<std::string>() + "\"");
                fx.clips.push_back(found->second);
            }
            // Each fallback below is the field's own initial value, so the defaults are kept in
            // SoundBankEffect alone.
            const json s = e.value("Settings", json::object());
            fx.soundType = s.value("SoundType", fx.soundType);
            if (fx.soundType != "SFX" && fx.soundType != "Music")
                throw fail("effect \"" + fx.name + "\": \"SoundType\" must be \"SFX\" or \"Music\"");
            fx.loop = s.value("Loop", fx.loop);
            fx.playOnStart = s.value("PlayOnStart", fx.playOnStart);
            fx.randomPlay = s.value("RandomPlay", fx.randomPlay);
            fx.volume = s.value("Volume", fx.volume);
            fx.pitch = s.value("Pitch", fx.pitch);
            bank.effects.push_back(std::move(fx));
        }
    } catch (const json::exception& e) {
        throw fail(e.what());
    } catch (const SynthError& e) {
        throw fail(e.what());
    }
    return bank;
}

}  // namespace eng
