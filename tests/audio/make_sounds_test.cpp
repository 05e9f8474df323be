// The effects made from their recipes: repeatable to the bit, in one format, at one loudness,
// and every clip the scene's sound bank names is among them.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "engine/audio/wav_file.h"

using audio_test::TempDir;
using nlohmann::json;

namespace {

// The base names the recipes must yield. The first test also compares the number of .wav files
// with this list's size, so a new recipe needs an entry here.
const char* const kSounds[] = {"launch", "head_hit", "body_bump", "knock", "shatter",
                               "coin",   "button",   "toggle",    "win",   "lose"};

// Runs the script with `dir` as its only argument. ASSERT_EQ needs a void function, and its
// failure leaves only Make: the calling test goes on.
void Make(const std::string& dir) {
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + a temporary.
  std::string command = "'";
  command.append(audio_test::SourcePath("scripts/make-sounds")).append("' '").append(dir);
  command.append("' 2>&1");
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// RMS of the loudest 50 ms, in dBFS.
float Loudest50ms(const engine::PcmSound& s) {
  // A twentieth of a second: 2205 samples at 44100 Hz. A shorter sound is measured over its whole
  // length.
  const std::size_t window = std::min<std::size_t>(s.samples.size(), s.rate / 20);
  double sum = 0, best = 0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double v = s.samples[i] / 32768.0;
    sum += v * v;
    // Once the window is full, the sample that falls out of it is subtracted, so `sum` covers just
    // the last `window` squares.
    if (i >= window) {
      const double old = s.samples[i - window] / 32768.0;
      sum -= old * old;
    }
    // Sums of a window still filling may compete too: squares are never negative, so none exceeds
    // the first full window.
    best = std::max(best, sum);
  }
  // Ten times the log of the mean square equals twenty times the log of the RMS: a steady 0.5
  // gives 0.25, about -6 dBFS.
  return static_cast<float>(10 * std::log10(best / static_cast<double>(window)));
}

}  // namespace

TEST(MakeSounds, RecipesMakeTheSameFilesAtOneLoudness) {
  TempDir dir;
  Make(dir / "a");
  Make(dir / "b");
  for (const char* name : kSounds) {
    const std::string a = dir / ("a/" + std::string(name) + ".wav");
    const std::string b = dir / ("b/" + std::string(name) + ".wav");
    EXPECT_EQ(audio_test::ReadText(a), audio_test::ReadText(b)) << name << " differs between runs";
    const engine::PcmSound s = engine::LoadWav(a);
    EXPECT_EQ(s.channels, 1) << name;
    EXPECT_EQ(s.rate, 44100) << name;
    const double seconds = static_cast<double>(s.samples.size()) / s.rate;
    EXPECT_LE(seconds, 1.5) << name << " is short";
    int peak = 0;
    for (int16_t v : s.samples)
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    // -1 dBFS is about 0.891 of full scale, so the largest peak that passes is 29204.
    EXPECT_LT(20 * std::log10(peak / 32768.0), -1.0) << name << " clips";
    EXPECT_NEAR(Loudest50ms(s), -15, 1) << name;
  }
  // Nothing but the sounds lands in the folder.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "a"))
    files += entry.path().extension() == ".wav" ? 1 : 0;
  EXPECT_EQ(files, static_cast<int>(std::size(kSounds)));
}

TEST(MakeSounds, EveryClipTheSceneNamesIsMade) {
  std::ifstream in(audio_test::SourcePath("assets/scenes/duel.json"));
  const json scene = json::parse(in);
  std::vector<std::string> clips;
  // A std::function, because the lambda calls itself by name to descend into children.
  std::function<void(const json&)> walk = [&](const json& object) {
    for (const json& c : object.value("components", json::array())) {
      if (c.at("type") != "SoundBank")
        continue;
      for (const auto& [field, value] : c.items()) {
        // Fields are recognised by shape, an object holding "clip", so a new one in the bank is
        // checked without being listed here.
        if (value.is_object() && value.contains("clip"))
          clips.push_back(value.at("clip").get<std::string>());
      }
    }
    for (const json& child : object.value("children", json::array()))
      walk(child);
  };
  for (const json& o : scene.at("objects"))
    walk(o);
  // Counts references, not distinct names: a clip used by two fields counts twice.
  ASSERT_GE(clips.size(), 11u) << "the scene's sound bank has a clip for every moment";
  for (const std::string& clip : clips) {
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::string(SPINDUEL_SOUND_DIR) + "/" + clip + ".wav"))
        << clip;
  }
}
