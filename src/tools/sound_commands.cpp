/*
 * Joins the clips of table effects into WAV files, or plays one effect against the wall clock.
 * Both paths load a fresh SoundTable; export needs no engine, while playback builds one, installs
 * the audio system, spawns the sound service and ticks it until the sound ends or a time limit
 * passes. The command object holds the parsed options and picks the path, and the path's return
 * value becomes the exit code.
 */
#include "tools/sound_commands.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "audio/sfx_service.h"
#include "audio/sound_table.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/wav_file.h"
#include "platform/core/engine.h"
#include "tools/command_line.h"

namespace sound_commands {

namespace {

// Silence between the clips of one effect in its exported file.
constexpr float kGapSeconds = 0.25f;

// Needs at least one clip, because the first one sets the rate and channel count of the result;
// Export skips effects without clips before calling this. Samples are appended unconverted, so a
// clip in another format would play at the wrong speed or with mixed-up channels, hence the throw.
eng::AudioClip Joined(const SoundEffect& fx) {
    const auto& first = *fx.Sounds.front();
    std::vector<float> samples;
    // Truncated to whole frames before multiplying by the channels, so the gap cannot shift left
    // and right: 44100 Hz stereo gives 11025 frames, 22050 samples.
    const size_t gap = static_cast<size_t>(kGapSeconds * static_cast<float>(first.frequency())) *
                       static_cast<size_t>(first.channels());
    for (size_t i = 0; i < fx.Sounds.size(); ++i) {
        const eng::AudioClip& c = *fx.Sounds[i];
        if (c.frequency() != first.frequency() || c.channels() != first.channels())
            throw eng::WavError("the clips of '" + fx.Name + "' differ in rate or channels");
        if (i > 0) samples.insert(samples.end(), gap, 0.0f);
        samples.insert(samples.end(), c.samples().begin(), c.samples().end());
    }
    return eng::AudioClip(fx.Name, std::move(samples), first.frequency(), first.channels());
}

}  // namespace

int Export(const std::string& dir, std::ostream& out, std::ostream& err) {
    SoundTable table = SoundTable::Load();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A directory that already exists sets no error, so exporting again into the same place works.
    if (ec) {
        err << "cannot create '" << dir << "': " << ec.message() << "\n";
        return 1;
    }
    int written = 0;
    for (const auto& fx : table.effects) {
        // A skipped effect is left out of the count but does not change the exit code.
        if (fx->Sounds.empty()) {
            err << "skipped '" << fx->Name << "': it has no clips\n";
            continue;
        }
        std::string path = (std::filesystem::path(dir) / (fx->Name + ".wav")).string();
        eng::WriteWav(path, Joined(*fx));
        out << path << "\n";
        ++written;
    }
    out << "wrote " << written << " sound files\n";
    return 0;
}

int Play(const std::string& name, float loopSeconds, std::ostream& out, std::ostream& err) {
    SoundTable table = SoundTable::Load();
    // Points into `table`, which therefore has to live until playback is over.
    const SoundEffect* fx = table.Find(name);
    if (!fx) {
        err << "no sound named '" << name << "'; the table has:";
        for (const auto& e : table.effects) err << " " << e->Name;
        err << "\n";
        return 2;
    }
    if (fx->Sounds.empty()) {
        err << "'" << name << "' has no clips\n";
        return 2;
    }

    eng::Engine engine;
    eng::AudioSystem& audio = eng::AudioSystem::Install(engine, "openal");
    if (!audio.backend().isAudible()) {
        err << "no sound device: nothing to play on\n";
        return 2;
    }
    SFXService& sfx = table.Spawn(engine);
    engine.Tick(0.0f);  // the service starts
    sfx.Play(name);

    float limit = loopSeconds;
    // Sized by the longest clip, so any clip of the effect fits. Pitch shortens playback: a 3 s
    // clip at pitch 1.5 lasts 2 s, giving a limit of 4 s when looping and 3 s otherwise, the extra
    // second being slack.
    if (limit <= 0.0f) {
        float longest = 0.0f;
        for (const auto& c : fx->Sounds) longest = std::max(longest, c->length());
        limit = fx->Settings.Loop ? 2.0f * longest / fx->Settings.Pitch : longest / fx->Settings.Pitch + 1.0f;
    }
    out << "playing '" << name << "' on " << audio.backend().name() << "\n";

    // Real time: the sources' clocks follow the wall clock, as in the windowed game.
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    auto last = begin;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto now = Clock::now();
        // Ticks by the measured time, since a sleep may overrun its 10 ms.
        engine.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
        float elapsed = std::chrono::duration<float>(now - begin).count();
        if (audio.playingCount() == 0 || elapsed >= limit) break;
    }
    // Let the device's queue drain before it is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    return 0;
}

}  // namespace sound_commands

namespace tools {

// The options are bound to this object's fields, so it must outlive the parsing. Giving both
// --export and --play is refused by the parser.
CLI::App* SoundsCommand::Add(CLI::App& cli) {
    CLI::App* sub = cli.add_subcommand("sounds", "Write the game's sounds to WAV files, or play one");
    auto* exp = sub->add_option("--export", exportDir_, "Write NAME.wav for every sound name into DIR")->type_name("DIR");
    auto* play =
        sub->add_option("--play", play_, "Play the sound NAME through the sound device (not with --export)")->type_name("NAME");
    AddDecimal(*sub, "--seconds", seconds_, "With --play: how long a looping sound plays (default: twice its length)", 0.0,
               true);
    exp->excludes(play);
    return sub;
}

int SoundsCommand::Run(const CommandContext&) {
    if (!exportDir_.empty()) return sound_commands::Export(exportDir_, std::cout, std::cerr);
    if (!play_.empty()) return sound_commands::Play(play_, seconds_, std::cout, std::cerr);
    std::fprintf(stderr, "tarnwick sounds: give --export DIR or --play NAME\n");
    return 2;
}

}  // namespace tools
