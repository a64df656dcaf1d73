#pragma once
// The game's sound table, read from the design data (see platform/audio/sound_bank.h
// for the file), and the sound service object built from it.
#include <memory>
#include <string>
#include <vector>

#include "audio/sfx_service.h"
#include "audio/sound_effect.h"
#include "platform/audio/sound_bank.h"
#include "platform/core/engine.h"

struct SoundTable {
    int sources = 8;
    std::vector<std::shared_ptr<SoundEffect>> effects;

    // Throws eng::SoundBankError on a missing or bad file.
    static SoundTable Load(const std::string& path = eng::SoundBank::DefaultPath());
    static SoundTable FromBank(const eng::SoundBank& bank);

    const SoundEffect* Find(const std::string& name) const;
    // Creates the service's object, "SFXService", with `sources` audio sources and a
    // copy of the table. Callbacks run as for any new object (or with the scene's,
    // when called from a scene builder).
    SFXService& Spawn(eng::Engine& engine) const;
};
