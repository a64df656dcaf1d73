/*
 * Drives SFXService through the engine: a test fills the effect table, adds sources, lets a frame
 * run, then calls the service and reads the sources back. A request takes the next free source in
 * turn, so the calls made earlier in a test decide which source index its later checks refer to.
 * Between calls no time passes unless a test runs frames, which keeps started clips busy and their
 * positions predictable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/sfx_service.h"
#include "audio/sound_player.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "support/engine_fixture.h"

namespace {

// At 1000 samples a second a sample lasts a millisecond, so 0.1f gives 100 samples and 5.0f gives
// 5000. The level is constant because the tests look at names, times and volumes, not at the
// sound.
eng::AudioClipRef Clip(const std::string& name, float seconds) {
    return std::make_shared<eng::AudioClip>(name, std::vector<float>(static_cast<size_t>(seconds * 1000.0f), 0.1f), 1000);
}

std::shared_ptr<SoundEffect> Effect(const std::string& name, std::vector<eng::AudioClipRef> clips, SoundSetting s = {}) {
    auto fx = std::make_shared<SoundEffect>();
    fx->Name = name;
    fx->Sounds = std::move(clips);
    fx->Settings = s;
    return fx;
}

// The loop keeps a source busy for good, and the Music type makes its volume follow the music
// volume instead of the effects volume.
SoundSetting Music(float volume) {
    SoundSetting s;
    s.SoundType = SoundType::Music;
    s.Loop = true;
    s.Volume = volume;
    return s;
}

// A service with `sources` sources on its object; the test adds effects first.
class SFXServiceTest : public testing_support::EngineTest {
protected:
    // Returns a service that has already started. The sources are added before the service and the
    // table is filled inside the Build callback, because Start, run by the Frame below, takes the
    // pool and checks the table. An effect added later would miss the duplicate check and the play
    // on start.
    SFXService& Make(std::vector<std::shared_ptr<SoundEffect>> table, int sources = 3) {
        SFXService* s = nullptr;
        E().Build([&] {
            eng::Object& o = E().CreateObject("SFXService");
            for (int i = 0; i < sources; ++i) o.AddComponent<eng::AudioSource>();
            s = &o.AddComponent<SFXService>();
            s->soundEffects = std::move(table);
        });
        Frame();  // Start takes the pool
        return *s;
    }
    eng::AudioSource& Source(SFXService& s, int i) { return *s.audioSources[static_cast<size_t>(i)].get(); }
    // A source that is not playing gives "-", so comparing with a clip name checks both that the
    // source plays and what it plays.
    std::string PlayingOn(SFXService& s, int i) {
        auto& src = Source(s, i);
        return src.isPlaying() ? src.clip()->name() : "-";
    }

    // The short clips end within a few frames to free their source; the others outlast every wait
    // in these tests.
    eng::AudioClipRef shortA = Clip("a", 0.1f), shortB = Clip("b", 0.1f), longA = Clip("la", 5.0f),
                      longB = Clip("lb", 5.0f), song = Clip("song", 8.0f), tune = Clip("tune", 8.0f);
};

TEST_F(SFXServiceTest, ThreeSourcesAreUsedInTurnAndAFreeOneAgainAfter) {
    SFXService& s = Make({Effect("Hit", {shortA})});
    for (int i = 0; i < 3; ++i) {
        s.Play("Hit");
        EXPECT_EQ(s.currentSourceIndex, i);
    }
    // At 60 frames a second, ten frames are about 0.17 s, longer than the 0.1 s clips.
    Frames(10);  // the hits have played out
    s.Play("Hit");
    // The turn wraps from 2 back to 0. The count is 4 because each request found a free source at
    // its first look.
    EXPECT_EQ(s.currentSourceIndex, 0);
    EXPECT_EQ(s.sourceCallCount, 4);
}

TEST_F(SFXServiceTest, BusySourcesAreSkippedAndALoopingOneIsNeverTaken) {
    SFXService& s = Make({Effect("Menu", {song}, Music(1.0f)), Effect("Long", {longA}, {}),
                          Effect("Other", {longB}, {})});
    s.Play("Menu");   // source 0, looping
    s.Play("Long");   // source 1
    s.Play("Other");  // source 2
    ASSERT_EQ(s.sourceCallCount, 3);
    Frames(30);       // half a second into the long clips
    ASSERT_EQ(PlayingOn(s, 0), "song");
    // All busy: the counter goes once round all three (and one more, n + 1 looks),
    // then on to the next source that does not loop, whose sound is cut.
    s.Play("Other");
    // The looks go to sources 0, 1, 2 and 0, all busy, and then to 1, which does not loop. The
    // index is always (count - 1) mod 3, here 7 mod 3 = 1.
    EXPECT_EQ(s.currentSourceIndex, 1);
    EXPECT_EQ(s.sourceCallCount, 8);  // 3 + (n + 1 = 4 busy looks) + 1
    EXPECT_EQ(PlayingOn(s, 1), "lb");
    // No frame has run since Play, so a restarted clip stands at exactly zero, while an uncut one
    // would be near 0.5 s.
    EXPECT_FLOAT_EQ(Source(s, 1).time(), 0.0f) << "the long clip on source 1 was cut and restarted";
    EXPECT_EQ(PlayingOn(s, 2), "lb");
    EXPECT_GT(Source(s, 2).time(), 0.4f) << "source 2 plays on";
    // The next request starts at source 2, finds every source busy again, skips the
    // looping source 0 in the second round and takes source 1 once more.
    s.Play("Long");
    EXPECT_EQ(s.currentSourceIndex, 1);
    // 8 + 4 busy looks (sources 2, 0, 1, 2) + source 0 skipped + source 1 taken = 14.
    EXPECT_EQ(s.sourceCallCount, 14);
    EXPECT_EQ(PlayingOn(s, 0), "song");
    EXPECT_EQ(PlayingOn(s, 1), "la");
    EXPECT_EQ(PlayingOn(s, 2), "lb");
}

TEST_F(SFXServiceTest, WhenEverySourceLoopsNothingPlaysAndItIsLoggedOnce) {
    SFXService& s = Make({Effect("Menu", {song}, Music(1.0f))}, 2);
    s.Play("Menu");
    s.Play("Menu");
    // Both sources loop by now. Clearing the log here leaves only what the two refused requests
    // below write, and together they may write the message once.
    log.Clear();
    s.Play("Menu");
    s.Play("Menu");
    EXPECT_EQ(log.Count("every audio source plays a looping sound"), 1);
    EXPECT_EQ(PlayingOn(s, 0), "song");
    EXPECT_EQ(PlayingOn(s, 1), "song");
}

TEST_F(SFXServiceTest, ClipsInTurnStartAfterTheFirst) {
    eng::AudioClipRef a = Clip("A", 0.1f), b = Clip("B", 0.1f), c = Clip("C", 0.1f);
    SoundSetting inTurn;
    // Random choice is the default and would make the order below unpredictable.
    inTurn.RandomPlay = false;
    // Four sources give each of the four plays a free one, so no clip has to end in between.
    SFXService& s = Make({Effect("Step", {a, b, c}, inTurn)}, 4);
    std::vector<std::string> played;
    for (int i = 0; i < 4; ++i) {
        s.Play("Step");
        played.push_back(Source(s, s.currentSourceIndex).clip()->name());
    }
    // The turn moves on before a clip is taken, so B comes first, and after C it wraps to A.
    EXPECT_EQ(played, (std::vector<std::string>{"B", "C", "A", "B"}));
}

TEST_F(SFXServiceTest, VolumesScaleByTypeAndMusicVolumeChangesOnlyMusic) {
    SoundSetting quiet;
    quiet.Volume = 0.5f;
    SFXService& s = Make({Effect("Menu", {song}, Music(0.8f)), Effect("Long", {longA}, quiet)});
    // Set before the plays, because an effect takes the player volume at the moment it starts.
    s.UpdateSFXVolume(0.5f);
    s.Play("Menu");
    s.Play("Long");
    EXPECT_FLOAT_EQ(Source(s, 0).volume(), 0.8f);
    // The effect's own 0.5 times the player's 0.5; the music above keeps its 0.8 because the music
    // volume is still 1.
    EXPECT_FLOAT_EQ(Source(s, 1).volume(), 0.25f);
    s.UpdateMusicVolume(0.5f);
    // Music is rescaled while it plays: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(Source(s, 0).volume(), 0.4f);
    EXPECT_FLOAT_EQ(Source(s, 1).volume(), 0.25f);
    s.UpdateSFXVolume(1.0f);  // playing effects keep theirs
    EXPECT_FLOAT_EQ(Source(s, 1).volume(), 0.25f);
}

TEST_F(SFXServiceTest, MusicVolumeSkipsPausedMusicAndTheLastMatchingEffectWins) {
    SFXService& s = Make({Effect("Menu", {song}, Music(0.8f)), Effect("Game", {tune}, Music(1.0f)),
                          Effect("Alt", {song}, Music(0.2f))});
    s.Play("Menu");
    s.Play("Game");
    s.Pause("Game");
    s.UpdateMusicVolume(0.5f);
    // 0.2 * 0.5 = 0.1. A playing source is matched to an effect by its clip, so "Menu" does not
    // get its own 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(Source(s, 0).volume(), 0.1f);  // "Alt" shares the clip and comes later
    EXPECT_FLOAT_EQ(Source(s, 1).volume(), 1.0f);  // paused: untouched
}

TEST_F(SFXServiceTest, UnknownNamesAreSilentForPlayAndErrorsForTheRest) {
    SFXService& s = Make({Effect("Hit", {shortA})});
    s.Play("hit");  // names are case-sensitive
    // The name is looked up before a source is sought, so a miss does not move the turn.
    EXPECT_EQ(s.sourceCallCount, 0);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_THROW(s.Play("Nope", 0), UnknownSoundEffect);
    EXPECT_THROW(s.Play("Nope", 1.0f, 1.0f, true), UnknownSoundEffect);
    EXPECT_THROW(s.Play("Nope", SoundSetting{}), UnknownSoundEffect);
    EXPECT_THROW(s.Pause("Nope"), UnknownSoundEffect);
    EXPECT_THROW(s.Replace("Nope", 0), UnknownSoundEffect);
}

TEST_F(SFXServiceTest, OverloadsTakeTheirOwnClipVolumePitchAndLooping) {
    SoundSetting looped;
    looped.Loop = true;
    looped.Pitch = 1.5f;
    SFXService& s = Make({Effect("Long", {longA, longB}, looped), Effect("Menu", {song}, Music(1.0f))}, 4);
    // The two player volumes differ so that the results below show which one was applied.
    s.UpdateSFXVolume(0.5f);
    s.UpdateMusicVolume(0.8f);

    s.Play("Long", 1);
    EXPECT_EQ(Source(s, 0).clip(), longB);
    EXPECT_TRUE(Source(s, 0).loop());
    EXPECT_FLOAT_EQ(Source(s, 0).pitch(), 1.5f);

    s.Play("Long", 0.5f, 2.0f, false);  // never looping
    // The effect's own Loop is true and its pitch 1.5, yet this overload ignores both and uses its
    // arguments.
    EXPECT_FALSE(Source(s, 1).loop());
    EXPECT_FLOAT_EQ(Source(s, 1).volume(), 0.25f);
    EXPECT_FLOAT_EQ(Source(s, 1).pitch(), 2.0f);

    SoundSetting asMusic = Music(0.5f);  // the setting's type picks the player volume
    s.Play("Long", asMusic);
    // 0.5 * 0.8, the music volume, although "Long" itself is an SFX effect; the effects volume
    // would give 0.25.
    EXPECT_FLOAT_EQ(Source(s, 2).volume(), 0.4f);
    EXPECT_TRUE(Source(s, 2).loop());

    // "Long" has clips 0 and 1, so 2 is the first index past the end.
    EXPECT_THROW(s.Play("Long", 2), SoundIndexOutOfRange);
}

TEST_F(SFXServiceTest, PauseAndReplaceTouchOnlyTheNamedEffect) {
    SFXService& s = Make({Effect("Menu", {song, tune}, Music(1.0f)), Effect("Long", {longA})});
    s.Play("Menu", 0);
    s.Play("Long");
    s.Pause("Menu");
    EXPECT_TRUE(Source(s, 0).isPaused());
    EXPECT_TRUE(Source(s, 1).isPlaying());
    s.Replace("Menu", 5, 1);  // the current index is not used
    // Replace starts clip 1 on the next source in turn; it does not swap the clip on source 0,
    // which stays paused.
    EXPECT_EQ(PlayingOn(s, 2), "tune");
    EXPECT_TRUE(Source(s, 0).isPaused());
    // A paused source counts as free.
    s.Play("Long");
    // The turn comes round from 2 to 0, and the paused music there does not keep its source from
    // being taken.
    EXPECT_EQ(s.currentSourceIndex, 0);
}

TEST_F(SFXServiceTest, StartReportsDuplicatesAndEmptyEffectsThenPlaysOnStart) {
    SoundSetting onStart;
    onStart.PlayOnStart = true;
    // An empty slot in the table (nullptr) is skipped by every step of the start.
    SFXService& s = Make({Effect("Hit", {shortA}), nullptr, Effect("Intro", {longA, longB}, onStart),
                          Effect("Hit", {shortB}), Effect("Quiet", {}), Effect("Intro", {}),
                          Effect("Menu", {song}, Music(1.0f))});
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Duplicate SoundEffect names detected: Hit, Intro"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "SoundEffect(s) found without any sound tracks:"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "SoundEffect Name: Quiet"));
    // This comes from the second "Intro", the one with no clips: the warning goes by entry, not by
    // name.
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "SoundEffect Name: Intro"));
    ASSERT_EQ(s.musics.size(), 1u);
    EXPECT_EQ(s.musics[0]->Name, "Menu");
    // The effect picks one of its two clips at random, and both names begin with "l".
    EXPECT_EQ(PlayingOn(s, 0).substr(0, 1), "l");  // "Intro" played once at start
    EXPECT_EQ(s.GetSoundEffect("Hit")->Sounds[0], shortA);  // the first of a duplicated name
    // With no clips at all, there is no valid index to play, so the call throws instead of staying
    // silent.
    EXPECT_THROW(s.Play("Quiet", 0.5f, 1.0f, true), SoundIndexOutOfRange);
}

TEST_F(SFXServiceTest, TheFirstServiceWinsAndSurvivesSceneLoads) {
    // The scenes build nothing, so a service found after the load can only be one that was kept.
    E().RegisterScene(0, "a", [](eng::Engine&) {});
    E().RegisterScene(1, "b", [](eng::Engine&) {});
    E().LoadSceneNow(0);
    SFXService& first = Make({Effect("Hit", {shortA})});
    Make({});
    Frame();
    EXPECT_EQ(SFXService::Instance(), &first);
    // The second Make put another service on its own object; a count of one shows that it is gone.
    EXPECT_EQ(E().FindObjectsOfType<SFXService>().size(), 1u);
    E().LoadScene(1);
    Frame();
    EXPECT_EQ(SFXService::Instance(), &first);
}

TEST_F(SFXServiceTest, SoundPlayerStartsItsSceneMusicAndPausesTheOther) {
    SFXService& s = Make({Effect("MenuMusic", {song}, Music(1.0f)), Effect("GameMusic", {tune}, Music(1.0f))});
    auto& menu = E().CreateObject("menu").AddComponent<SoundPlayer>();
    // The player acts during the Frame below, so the flag has to be set before it.
    menu.isMenu = true;
    Frame();
    EXPECT_EQ(PlayingOn(s, 0), "song");
    // The menu's player goes first, so that only the level's player decides what is heard next.
    E().Destroy(menu.gameObject());
    E().CreateObject("level").AddComponent<SoundPlayer>();  // isMenu false
    Frame();
    EXPECT_TRUE(Source(s, 0).isPaused());
    EXPECT_EQ(PlayingOn(s, 1), "tune");
}

}  // namespace
