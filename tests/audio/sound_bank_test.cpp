// The sound bank and the sound preference in the real duel scene, with the sounds recorded.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/run_plan.h"
#include "audio/audio_test_support.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_runner.h"
#include "engine/ui/toggle.h"
#include "game/registration_list.h"
#include "presentation/sound_bank.h"
#include "presentation/sound_preference.h"

using Mirthwell::SoundCue;

namespace {

class SoundBankTest : public ::testing::Test {
 protected:
  void Load(const std::string& settingsJson = "{}") {
    runner.reset();
    settings.reset();
    engine::SettingsStore::SetCurrent(nullptr);
    audio_test::WriteText(settingsPath, settingsJson);
    settings = std::make_unique<engine::SettingsStore>(settingsPath);
    engine::SettingsStore::SetCurrent(settings.get());
    Mirthwell::RegisterGameTypes();
    runner = std::make_unique<engine::SceneRunner>(app::DefaultScenePath(),
                                                   std::vector<engine::FieldOverride>{});
    bank = SoundBank::Instance();
    toggle = runner->scene().Find("Canvas/mainMenu/Sound")->GetComponent<engine::Toggle>();
    audio.SetRecording(true);
  }
  void SetUp() override { engine::Audio::SetCurrent(&audio); }
  void TearDown() override {
    runner.reset();
    engine::SettingsStore::SetCurrent(nullptr);
    engine::Audio::SetCurrent(nullptr);
  }
  // The sounds of that name started since the last call.
  std::vector<engine::PlayedSound> Played(const std::string& name) {
    std::vector<engine::PlayedSound> all, out;
    audio.TakePlayed(all);
    for (const engine::PlayedSound& p : all) {
      if (p.name == name)
        out.push_back(p);
    }
    return out;
  }
  void Frame() { runner->Frame(1.0f / 60); }

  audio_test::TempDir dir;
  std::string settingsPath = dir / "settings.json";
  engine::Audio audio;
  std::unique_ptr<engine::SettingsStore> settings;
  std::unique_ptr<engine::SceneRunner> runner;
  SoundBank* bank = nullptr;
  engine::Toggle* toggle = nullptr;
};

}  // namespace

TEST_F(SoundBankTest, StoredSettingSetsTheToggleAndATapStoresItAtOnce) {
  struct Case {
    const char* file;
    bool on;
  } cases[] = {{"{}", true}, {R"({"sound": 5})", true}, {R"({"sound": 0})", false}};
  for (const Case& c : cases) {
    Load(c.file);
    EXPECT_EQ(toggle->isOn(), c.on) << c.file;
    EXPECT_EQ(audio.enabled(), c.on) << c.file;

    toggle->SetIsOn(!c.on);
    EXPECT_EQ(audio.enabled(), !c.on) << c.file;
    // Flushed, not only in memory; the vibration preference is left alone.
    engine::SettingsStore stored(settingsPath);
    EXPECT_EQ(stored.GetInt("sound", -1), c.on ? 0 : 1) << c.file;
    EXPECT_EQ(stored.GetInt("haptic", -1), -1) << c.file;
  }
  // The next run starts as the player left it.
  Load(R"({"sound": 1})");
  toggle->SetIsOn(false);
  Load(audio_test::ReadText(settingsPath));
  EXPECT_FALSE(toggle->isOn());
}

TEST_F(SoundBankTest, OffStartsNothingAndTurningOnIsHeard) {
  Load();
  Frame();
  toggle->SetIsOn(false);
  bank->Play(SoundCue::PlayerLaunch, 1, {});
  bank->PlayButton();
  EXPECT_TRUE(Played("launch").empty());
  EXPECT_TRUE(Played("button").empty());
  Frame();
  toggle->SetIsOn(true);
  EXPECT_EQ(Played("toggle").size(), 1u) << "switching sound on answers with its click";
}

TEST_F(SoundBankTest, TogglesAreSilentWhileTheSceneSetsItselfUp) {
  // Vibration stored off: the UI manager switches its toggle off at load, which notifies.
  Load(R"({"haptic": 0, "sound": 0})");
  EXPECT_TRUE(Played("toggle").empty());
  Load(R"({"haptic": 0})");
  EXPECT_TRUE(Played("toggle").empty());
}

TEST_F(SoundBankTest, ImpactsSetGainAndPitchWithinTheirRanges) {
  Load();
  // headHit: gain 0.35..1, pitch 0.9..1.15, jitter 0.04, at least 0.05 s apart.
  struct Case {
    float strength;
    float gain;
    float pitch;
  } cases[] = {{0, 0.35f, 0.9f}, {0.5f, 0.675f, 1.025f}, {1, 1, 1.15f}, {3, 1, 1.15f}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i)
      Frame();
    bank->Play(SoundCue::HeadHit, c.strength, {});
    const auto played = Played("head_hit");
    ASSERT_EQ(played.size(), 1u) << c.strength;
    EXPECT_FLOAT_EQ(played[0].gain, c.gain) << c.strength;
    EXPECT_NEAR(played[0].pitch, c.pitch, c.pitch * 0.04f + 1e-5f) << c.strength;
  }
  // Two clinks of one contact in the same frame sound once.
  for (int i = 0; i < 4; ++i)
    Frame();
  bank->Play(SoundCue::HeadHit, 1, {});
  bank->Play(SoundCue::HeadHit, 1, {});
  EXPECT_EQ(Played("head_hit").size(), 1u);
  // A graze too soft to hear starts nothing.
  bank->Play(SoundCue::Knock, 0.01f, {});
  EXPECT_TRUE(Played("knock").empty());
  // Stereo position by the world x, within the scene's pan amount.
  Frame();
  bank->Play(SoundCue::Coin, 1, {-100, 0, 0});
  EXPECT_FLOAT_EQ(Played("coin").at(0).pan, -0.6f);
}

TEST_F(SoundBankTest, RandomPitchComesFromTheSoundsOwnGenerator) {
  // The same frames with and without clinks leave the game's generator at the same draw, and
  // the sound's own seed replays the same pitches.
  auto run = [&](bool clinks) {
    Load();
    engine::Random::Seed(42);
    audio.Seed(7);
    std::vector<float> pitches;
    for (int i = 0; i < 20; ++i) {
      Frame();
      if (clinks && i % 4 == 3)
        bank->Play(SoundCue::HeadHit, 1, {});
      for (const engine::PlayedSound& p : Played("head_hit"))
        pitches.push_back(p.pitch);
    }
    return std::make_pair(engine::Random::Range(0, 1 << 30), pitches);
  };
  const auto heard = run(true);
  const auto silent = run(false);
  EXPECT_EQ(heard.first, silent.first);
  ASSERT_EQ(heard.second.size(), 5u);
  EXPECT_NE(heard.second[0], heard.second[1]) << "repeats differ a little";
  EXPECT_EQ(run(true).second, heard.second);
}
