/*
 * Turns a loaded sound bank into the game's effects and builds the service's object from them. The
 * table itself stays unchanged after loading: Find only reads it, and Spawn hands out copies.
 */
#include "audio/sound_table.h"

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

SoundTable SoundTable::Load(const std::string& path) { return FromBank(eng::SoundBank::Load(path)); }

SoundTable SoundTable::FromBank(const eng::SoundBank& bank) {
    SoundTable t;
    t.sources = bank.sources;
    for (const eng::SoundBankEffect& b : bank.effects) {
        auto fx = std::make_shared<SoundEffect>();
        fx->Name = b.name;
        fx->Sounds = b.clips;
        // Only the exact text "Music" selects music; any other text, including "music", counts as
        // an effect.
        fx->Settings.SoundType = b.soundType == "Music" ? SoundType::Music : SoundType::SFX;
        fx->Settings.Loop = b.loop;
        fx->Settings.PlayOnStart = b.playOnStart;
        fx->Settings.RandomPlay = b.randomPlay;
        fx->Settings.Volume = b.volume;
        fx->Settings.Pitch = b.pitch;
        t.effects.push_back(std::move(fx));
    }
    return t;
}

const SoundEffect* SoundTable::Find(const std::string& name) const {
    // With duplicate names the first in table order wins.
    for (const auto& fx : effects)
        if (fx->Name == name) return fx.get();
    return nullptr;
}

SFXService& SoundTable::Spawn(eng::Engine& engine) const {
    SFXService* service = nullptr;
    // The sources and the effects are put in place within one build, because the service needs
    // both when it starts. Build has to run the function before returning, as the pointer it sets
    // is dereferenced right after.
    engine.Build([&] {
        eng::Object& o = engine.CreateObject("SFXService");
        for (int i = 0; i < sources; ++i) o.AddComponent<eng::AudioSource>();
        service = &o.AddComponent<SFXService>();
        // A copy: each service keeps its own clip rotation.
        for (const auto& fx : effects) service->soundEffects.push_back(std::make_shared<SoundEffect>(*fx));
    });
    return *service;
}
