// The shipped scenes' sound: the menu's music, the house's own track faded in over it when the house
// opens, and the rooms' sounds heard from where they are, all under the player's volumes.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/core/GameObject.h"
#include "game/progression/PlayerSettings.h"
#include "tests/game/scenes/SceneFlowTestWorld.h"

using scenes_test::GameRun;

namespace {

int VolumeOf(GameRun& run, const std::string& path) {
    engine::GameObject* o = run.Find(path);
    engine::AudioSource* s = o ? o->GetComponent<engine::AudioSource>() : nullptr;
    if (!s) {
        ADD_FAILURE() << "no sound at " << path;
        return -1;
    }
    EXPECT_TRUE(s->IsPlaying()) << path;
    return run.session.Audio().MixerVolume(s->Channel());
}

} // namespace

TEST(MusicAndAmbience, TheMenuMusicGivesWayToTheHousesAndTheRoomsAreHeardFromWhereTheyAre) {
    GameRun run("music-and-ambience");
    ASSERT_TRUE(run.session.LoadBase());
    ASSERT_TRUE(run.RunFor(5.0, [&] { return run.Loaded("Menu"); }));
    engine::MusicPlayer* music = run.session.World().Service<engine::MusicPlayer>();
    ASSERT_NE(music, nullptr) << "the base scene keeps a music player";
    EXPECT_EQ(music->CurrentClip(), "music");
    run.RunFor(2.0);
    EXPECT_FLOAT_EQ(music->Level("music"), 1.0f);

    // The player's music volume is heard at once.
    std::vector<engine::AudioSource*> decks;
    run.Find("Music")->GetComponents(decks);
    int menuChannel = -1;
    for (engine::AudioSource* d : decks)
        if (d->IsPlaying()) menuChannel = d->Channel();
    ASSERT_GE(menuChannel, 0);
    const int full = run.session.Audio().MixerVolume(menuChannel);
    EXPECT_EQ(full, 102) << "the music player's own volume, 0.8 of the mixer's 128";
    run.session.PlayerSettings().SetMusicVolume(0.5f);
    EXPECT_NEAR(run.session.Audio().MixerVolume(menuChannel), full / 2, 1);
    run.session.PlayerSettings().SetMusicVolume(1.0f);

    // Into the house (as the level loader does it): its track fades in while the menu's fades out.
    ASSERT_TRUE(run.session.Scenes().UnloadScene("Menu"));
    ASSERT_NE(run.session.Scenes().LoadScene("BabyHouseScene"), nullptr);
    run.Frame();
    EXPECT_EQ(music->CurrentClip(), "house_music");
    run.RunFor(0.5);
    EXPECT_GT(music->Level("music"), 0.0f) << "a cross-fade, not a cut";
    EXPECT_GT(music->Level("house_music"), 0.0f);
    run.RunFor(1.5);
    EXPECT_EQ(music->Level("music"), 0.0f);
    EXPECT_FLOAT_EQ(music->Level("house_music"), 1.0f);

    // The camera starts in the hall: the living room's clock is heard faintly, the kitchen's fridge and
    // the garden's birds are too far away.
    const int clock = VolumeOf(run, "Ambience/LivingRoomClock");
    EXPECT_GT(clock, 0);
    EXPECT_LT(clock, 64);
    EXPECT_EQ(VolumeOf(run, "Ambience/KitchenFridge"), 0);
    EXPECT_EQ(VolumeOf(run, "Ambience/GardenBirds"), 0);

    // Room sounds sit under the effects volume, not the music's.
    run.session.PlayerSettings().SetEffectsVolume(0.0f);
    EXPECT_EQ(VolumeOf(run, "Ambience/LivingRoomClock"), 0);
    EXPECT_FLOAT_EQ(music->Level("house_music"), 1.0f);
    EXPECT_EQ(scenes_test::Problems(), "");
}
