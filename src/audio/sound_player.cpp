/*
 * Holds the sound service weakly from enabling on: starting the music insists on it, while play
 * does nothing without it.
 */
#include "audio/sound_player.h"

#include <stdexcept>

void SoundPlayer::OnEnable() { sfxService = SFXService::Instance(); }

void SoundPlayer::Start() {
    SFXService* sfx = sfxService.get();
    if (!sfx) throw std::runtime_error("SoundPlayer: no SFXService in the game; the scene's music cannot start");
    sfx->Play(isMenu ? menuMusic : gameMusic);
    // The service outlives scene loads, so the previous scene's music may still be playing.
    sfx->Pause(isMenu ? gameMusic : menuMusic);
}

void SoundPlayer::play(const std::string& soundID) {
    if (SFXService* sfx = sfxService.get()) sfx->Play(soundID);
}
