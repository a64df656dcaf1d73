#pragma once
// What the advertising layer asks of the rest of the game: a toast for the player,
// silencing and restoring the sound while an ad is on screen, and the stored count
// of watched ads.
#include <string>

namespace AdFeedback {

// Through the current scene's toast system.
void PushToast(const std::string& text);
// Effect volume 0 and music volume 0 at once (the music already playing too).
void SilenceSound();
// Both volumes back to the stored sound settings.
void RestoreSound();
// The stored count of rewarded ads watched (key RewardAd) rises by one.
void AddWatchedAd();

}  // namespace AdFeedback
