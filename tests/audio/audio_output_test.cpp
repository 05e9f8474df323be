// The output on a real OpenAL Soft device: its wave file backend, writing into the test's folder.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/wav_file.h"

namespace {

// OpenAL Soft reads its configuration at its first call, once per process: one test uses it.
void UseWaveOutput(const audio_test::TempDir& dir) {
  audio_test::WriteText(dir / "alsoft.conf",
                        "[general]\ndrivers = wave\n[wave]\nfile = " + (dir / "out.wav") + "\n");
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
}

}  // namespace

TEST(AudioOutput, OnTheWaveDevice) {
  audio_test::TempDir dir;
  UseWaveOutput(dir);
  {
    SCOPED_TRACE("a burst larger than the pool takes over the oldest voices");
    std::string error;
    std::unique_ptr<engine::AudioOutput> out = engine::AudioOutput::Open(4, error);
    ASSERT_TRUE(out) << error;
    const unsigned clink =
        out->AddBuffer(engine::LoadWav(std::string(SPINDUEL_SOUND_DIR) + "/head_hit.wav"));
    ASSERT_NE(clink, 0u);
    for (int i = 0; i < 10; ++i)
      out->Play(clink, 1, 1 + 0.01f * i, i % 2 ? -1.0f : 1.0f);
    EXPECT_EQ(out->voices(), 4);
    EXPECT_EQ(out->busyVoices(), 4);
    // The device mixes on its own clock: it moves on, however busy the machine.
    const double before = out->Clock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (out->Clock() <= before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(out->Clock(), before) << "the device clock stood still for 30 s";
    out->StopAll();
    EXPECT_EQ(out->busyVoices(), 0);
  }
  {
    SCOPED_TRACE("opening loads the built sounds by name");
    engine::Audio audio;
    ASSERT_TRUE(audio.Open(SPINDUEL_SOUND_DIR));
    EXPECT_TRUE(audio.HasSound(audio.Clip("shatter")));
    EXPECT_FALSE(audio.HasSound(audio.Clip("no-such-sound")));
    // A clip without a sound counts as played, silently.
    audio.SetRecording(true);
    audio.Play(audio.Clip("no-such-sound"), 1, 1, 0);
    std::vector<engine::PlayedSound> played;
    audio.TakePlayed(played);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "no-such-sound");
    EXPECT_GE(played[0].deviceTime, 0);
  }
}
