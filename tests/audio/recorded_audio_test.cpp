// The window's real sound, recorded by OpenAL Soft's wave file output under the virtual display:
// a scripted duel is heard at the frames of its launch, its hit and its finish, and a run with
// sound off records silence.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "engine/audio/wav_file.h"

using audio_test::GameRun;
using audio_test::TempDir;
using nlohmann::json;

namespace {

// OpenAL Soft's configuration for the run, in the test's own folder: the wave backend writes
// everything the game mixes to out.wav there.
std::vector<std::string> WaveOutput(const TempDir& dir) {
  audio_test::WriteText(dir / "alsoft.conf",
                        "[general]\ndrivers = wave\n[wave]\nfile = " + (dir / "out.wav") + "\n");
  return {"ALSOFT_CONF=" + (dir / "alsoft.conf"), "ALSOFT_DRIVERS=wave"};
}

// Two taps: the first starts the duel with a launch straight up, the second sends the bottle
// into the bot, which stands still and breaks at the first blow. Window coordinates. By default
// the frames run on the virtual clock (as for a screenshot), so that a busy machine plays the
// same duel; the sound still goes out in real time and the trace says where each one starts.
// Paced at the real clock instead, the run lasts as long as its frames, so the device records
// at least that long however fast the machine is. The second tap is timed to the flight under
// the bottle's gravity of 10, whatever the scene tunes it to.
enum class Clock { Virtual, Real };
GameRun PlayScriptedDuel(const TempDir& dir, const std::string& settings, int frames,
                         Clock clock = Clock::Virtual) {
  audio_test::WriteText(dir / "touches.txt", "0.3 click 270 450\n2.9 click 270 450\n");
  std::vector<std::string> args = {"--window", "540x960",
                                   "--seed",   "1",
                                   "--input",  dir / "touches.txt",
                                   "--frames", std::to_string(frames),
                                   "--set",    "Bot/Bottle:BotController.maxHitPoints=1",
                                   "--set",    "Bot/Bottle:BotController.shootForce=0",
                                   "--set",    "Player/Bottle:PlayerController.maxHitPoints=60",
                                   "--set",    "Player/Bottle:PlayerController.gravity=10"};
  if (clock == Clock::Virtual) {
    args.push_back("--screenshot");
    args.push_back(dir / "last.png");
  }
  return audio_test::RunGame(dir, args, settings, WaveOutput(dir));
}

struct Recording {
  int rate = 0;
  std::vector<float> level;  // per sample, the louder channel, 0..1
  // Loudest sample in [from, to) seconds.
  float Peak(double from, double to) const {
    float peak = 0;
    for (std::size_t i = Index(from); i < Index(to); ++i)
      peak = std::max(peak, level[i]);
    return peak;
  }
  // Seconds of the first sample at or after `from` louder than `threshold`; negative for none.
  double Onset(double from, float threshold) const {
    for (std::size_t i = Index(from); i < level.size(); ++i) {
      if (level[i] > threshold)
        return static_cast<double>(i) / rate;
    }
    return -1;
  }
  std::size_t Index(double seconds) const {
    return std::min(level.size(), static_cast<std::size_t>(std::max(0.0, seconds) * rate));
  }
};

Recording Read(const std::string& path) {
  const engine::PcmSound pcm = engine::LoadWav(path);
  Recording r;
  r.rate = pcm.rate;
  for (std::size_t i = 0; i + pcm.channels <= pcm.samples.size(); i += pcm.channels) {
    float v = 0;
    for (int c = 0; c < pcm.channels; ++c)
      v = std::max(v, std::abs(pcm.samples[i + c] / 32768.0f));
    r.level.push_back(v);
  }
  return r;
}

// The device time of the first sound of that name in the trace, and its frame.
struct Heard {
  double at = -1;
  int frame = -1;
};
Heard First(const GameRun& run, const std::string& name) {
  for (const json& r : run.trace) {
    for (const json& s : r.at("sounds")) {
      if (s.at("name") == name)
        return {s.at("at").get<double>(), r.at("frame").get<int>()};
    }
  }
  return {};
}

}  // namespace

TEST(RecordedAudio, LaunchHitAndFinishAreHeardAtTheirFrames) {
  TempDir dir;
  // The finish at about 3.2 s, its stinger with the panel a second later.
  GameRun run = PlayScriptedDuel(dir, "{}", 280);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.trace.empty());
  ASSERT_TRUE(run.trace.back().at("won").get<bool>()) << "the scripted duel missed the bot";
  const Recording wav = Read(dir / "out.wav");
  ASSERT_GT(wav.rate, 0);

  // Each moment's sound starts in the recording within a few mixing periods of the frame that
  // played it, and is clearly louder than the quiet before the first one.
  const Heard launch = First(run, "launch");
  const Heard hit =
      First(run, "body_bump").at >= 0 ? First(run, "body_bump") : First(run, "head_hit");
  const Heard finish = First(run, "win");
  ASSERT_GE(launch.at, 0);
  ASSERT_GE(hit.at, 0);
  ASSERT_GE(finish.at, 0);
  EXPECT_LT(wav.Peak(0, launch.at - 0.05), 0.002f) << "silence before the first sound";
  struct Moment {
    const char* name;
    Heard heard;
  } moments[] = {{"launch", launch}, {"hit", hit}, {"finish", finish}};
  for (const Moment& m : moments) {
    EXPECT_GT(wav.Peak(m.heard.at, m.heard.at + 0.15), 0.05f) << m.name;
    const double onset = wav.Onset(m.heard.at - 0.01, 0.01f);
    ASSERT_GE(onset, 0) << m.name;
    const double latency = onset - m.heard.at;
    EXPECT_LT(latency, 0.15) << m.name;
    std::printf("latency %s (frame %d): %.1f ms\n", m.name, m.heard.frame, latency * 1000);
  }
}

TEST(RecordedAudio, SoundOffRecordsSilence) {
  TempDir dir;
  GameRun run = PlayScriptedDuel(dir, R"({"sound": 0})", 200, Clock::Real);
  ASSERT_EQ(run.status, 0) << run.err;
  const Recording wav = Read(dir / "out.wav");
  ASSERT_GT(wav.level.size(), static_cast<std::size_t>(wav.rate) * 2) << "the device ran";
  EXPECT_EQ(wav.Peak(0, 1e9), 0.0f);
}

TEST(RecordedAudio, NoDeviceIsOneWarningAndTheGamePlaysOn) {
  TempDir dir;
  // A driver list that names no backend: no device opens.
  GameRun run = audio_test::RunGame(dir, {"--window", "540x960", "--seconds", "0.5"}, "{}",
                                    {"ALSOFT_DRIVERS=none-here"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "[warning] audio: no audio output device opens; the game plays on without sound\n");
  EXPECT_FALSE(run.trace.empty());
}
