#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/replay_reader.h"
#include "program_test_support.h"

namespace {

namespace fs = std::filesystem;
using apptest::Quote;
using apptest::Read;
using Json = nlohmann::json;

std::vector<std::string> Lines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The frames a replay's whole lines stand for: one a line, or "n" for a run of idle frames.
long RecordedFrames(const fs::path& path) {
  long frames = 0;
  const std::vector<std::string> lines = Lines(path);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Json line = Json::parse(lines[i], nullptr, false);
    if (!line.is_discarded())
      frames += line.value("n", 1L);
  }
  return frames;
}

// The same replay in the format before idle runs: one line a frame.
fs::path AsFormatOne(const fs::path& path) {
  const fs::path old = path.string() + ".v1";
  std::ofstream out(old);
  const std::vector<std::string> lines = Lines(path);
  Json header = Json::parse(lines.at(0));
  header["spinduel_replay"] = 1;
  out << header.dump() << "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    Json line = Json::parse(lines[i]);
    const long n = line.value("n", 1L);
    line.erase("n");
    for (long k = 0; k < n; ++k, line["f"] = line["f"].get<long>() + 1)
      out << line.dump() << "\n";
  }
  return old;
}

// A trace record without what the wall clock decides: an analytics report carries the time it
// was sent and the process's session id.
Json Deterministic(const std::string& line) {
  Json record = Json::parse(line);
  for (Json& log : record["log"]) {
    std::string text = log.get<std::string>();
    if (text.rfind("analytics: ", 0) == 0) {
      Json report = Json::parse(text.substr(11));
      report.erase("time");
      report.erase("session");
      log = "analytics: " + report.dump();
    }
  }
  return record;
}

struct DuelRun {
  int status = -1;
  Json summary;
  std::string err;
};

class ReplayTest : public apptest::ProgramTest {
 protected:
  DuelRun Duel(const std::vector<std::string>& args, bool files = true) const {
    const apptest::ProgramRun run = Spinduel(args, files);
    return {run.status, Json::parse(run.out, nullptr, false), run.err};
  }

  // The replay of `recorded` plays back headless to the same summary and the same trace.
  void ExpectSamePlayback(const DuelRun& recorded, const fs::path& replay, const fs::path& trace) {
    const DuelRun played =
        Duel({"--headless", "--replay", replay.string(), "--trace", (dir / "t2").string()}, false);
    ASSERT_EQ(played.status, 0) << played.err;
    // It keeps its settings in memory by design, so it does not say that they go unsaved.
    EXPECT_EQ(played.err.find("will not be saved"), std::string::npos) << played.err;
    for (const char* key : {"frames", "result", "player", "bot", "level_before", "level_after"})
      EXPECT_EQ(played.summary[key], recorded.summary[key]) << key;
    const std::vector<std::string> a = Lines(trace), b = Lines(dir / "t2");
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(Deterministic(a[i]), Deterministic(b[i])) << "frame " << i + 1;
  }

  // Records a window duel of `seconds` on a display of its own, so that keys and clicks reach
  // this window and not another test's. `moves` is the shell that drives it, with the game's pid
  // in $game and its window in $w; a watchdog ends a game that never stops. The summary goes to
  // out, the messages to err, the replay to r and the trace to t1.
  int PlayInOwnDisplay(const std::string& seconds, const std::string& moves) const {
    const std::string game = Command({"--window", "540x960", "--seconds", seconds, "--record",
                                      (dir / "r").string(), "--trace", (dir / "t1").string()});
    const std::string script = dir / "play.sh";
    std::ofstream(script) << "set -e\n"
                          << "env ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " << game << " > "
                          << Quote((dir / "out").string()) << " 2> "
                          << Quote((dir / "err").string()) << " &\n"
                          << "game=$!\n"
                          // Its sleep must not hold the test's output open once the game ends,
                          // nor outlive the test: stopping the watchdog stops its sleep.
                          << "(trap 'kill $s; exit 0' TERM; sleep 120 & s=$!; wait $s; kill $game)"
                             " < /dev/null > /dev/null 2>&1 &\n"
                          << "watchdog=$!\n"
                          // A window that never shows fails the run instead of hanging it.
                          << "w=$(timeout 100 xdotool search --sync --onlyvisible --pid \"$game\" "
                             "| head -1)\n"
                          << moves << "wait $game\n"
                          << "kill $watchdog\n";
    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' sh " + Quote(script);
    return std::system(command.c_str());
  }
};

// Autoplayed and scripted duels (taps, drags, keys, a Space tap, a second finger) recorded
// headless play back the same, from a stored level other than the first.
TEST_F(ReplayTest, RecordedRunsPlayBackFrameForFrame) {
  std::ofstream(dir / "touches.txt") << "0.2 click 540 960\n"
                                        "0.9 down 300 900\n1.0 drag 320 950\n1.1 up 320 950\n"
                                        "1.5 key Space\n"
                                        "2.0 down 500 500 3\n2.05 down 600 600 4\n"
                                        "2.2 up 600 600 4\n2.3 up 500 500 3\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"autoplay", {"--autoplay", "--until-finished", "--seed", "4"}},
      {"touch script", {"--input", (dir / "touches.txt").string(), "--seconds", "6"}},
      {"overrides",
       {"--autoplay", "--seconds", "5", "--set", "Bot/Bottle:BotController.maxHitPoints=12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "r");
    std::ofstream(dir / "settings.json") << "{\"level\": 3}";
    std::vector<std::string> args = {"--headless", "--record", (dir / "r").string(), "--trace",
                                     (dir / "t1").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const DuelRun recorded = Duel(args);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(recorded.summary["level_before"], 3);
    ExpectSamePlayback(recorded, dir / "r", dir / "t1");
    // Replays written before idle runs were compacted still play.
    ExpectSamePlayback(recorded, AsFormatOne(dir / "r"), dir / "t1");
  }
  // A replay writes neither settings nor analytics.
  const std::string settings = Read(dir / "settings.json");
  const auto analytics = fs::file_size(dir / "analytics.jsonl");
  Duel({"--headless", "--replay", (dir / "r").string()}, false);
  EXPECT_EQ(Read(dir / "settings.json"), settings);
  EXPECT_EQ(fs::file_size(dir / "analytics.jsonl"), analytics);
}

// Eight idle hours at a window's size are a few lines a second of the run's wall time, not one a
// frame, and play back to the same run. Under the sanitizers, whose frames are some 30 times
// slower, twenty minutes show the same.
TEST_F(ReplayTest, AnIdleEightHourRunIsRecordedCompactlyAndPlaysBack) {
  const long seconds = std::getenv("SPINDUEL_SANITIZED") ? 1200 : 28800;
  const std::string replay = (dir / "r").string();
  const DuelRun recorded = Duel({"--headless", "--seconds", std::to_string(seconds), "--screen",
                                 "540x960", "--record", replay});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  EXPECT_EQ(recorded.summary["frames"], seconds * 60);
  EXPECT_EQ(RecordedFrames(replay), seconds * 60);
  EXPECT_LT(fs::file_size(replay), std::uintmax_t{256} << 10);  // a line a frame is some 60 MB
  const DuelRun played = Duel({"--headless", "--replay", replay}, false);
  ASSERT_EQ(played.status, 0) << played.err;
  for (const char* key : {"frames", "time", "result", "player", "bot"})
    EXPECT_EQ(played.summary[key], recorded.summary[key]) << key;
}

// A run killed part way leaves a replay of its whole seconds, which plays back to that moment.
TEST_F(ReplayTest, AKilledRunLeavesAReplayUpToTheKill) {
  const std::string command = Command(
      {"--headless", "--autoplay", "--frames", "10000000", "--record", (dir / "r").string()});
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + command + " > /dev/null 2>&1").c_str(), nullptr);
    _exit(127);
  }
  // Killed once the replay holds more than a second, however slowly the machine runs it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  pid_t ended = 0;
  while (RecordedFrames(dir / "r") <= 60 && std::chrono::steady_clock::now() < deadline &&
         (ended = waitpid(child, &status, WNOHANG)) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended by itself, status " << status;

  const long frames = RecordedFrames(dir / "r");  // a cut last line is no JSON
  ASSERT_GT(frames, 60);
  const DuelRun played = Duel({"--headless", "--replay", (dir / "r").string()}, false);
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_GE(played.summary["frames"].get<long>(), frames);
  // The same as a run stopped there, from the same stored level as the killed one.
  fs::remove(dir / "settings.json");
  const DuelRun stopped = Duel({"--headless", "--autoplay", "--frames",
                                std::to_string(played.summary["frames"].get<long>())});
  EXPECT_EQ(played.summary["player"], stopped.summary["player"]);
  EXPECT_EQ(played.summary["bot"], stopped.summary["bot"]);
}

// Damaged, foreign and oversized replays are refused in one line naming what is wrong, before
// anything runs.
TEST_F(ReplayTest, ReplaysThatCannotBePlayedAreRefused) {
  ASSERT_EQ(
      Duel({"--headless", "--autoplay", "--frames", "30", "--record", (dir / "good").string()})
          .status,
      0);
  const std::vector<std::string> good = Lines(dir / "good");
  auto write = [&](const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(dir / name);
    for (const std::string& line : lines)
      out << line << "\n";
    return (dir / name).string();
  };
  auto edited = [&](std::size_t index, const std::string& from, const std::string& to) {
    std::vector<std::string> lines = good;
    const std::size_t at = lines[index].find(from);
    EXPECT_NE(at, std::string::npos) << lines[index];
    lines[index].replace(at, from.size(), to);
    return lines;
  };
  std::vector<std::string> gap = good;
  gap.erase(gap.begin() + 2);
  std::vector<std::string> torn = good;
  torn[3] = "{\"dt\":0.0166";
  std::ofstream(dir / "other.json") << Read(SPINDUEL_SOURCE_DIR "/assets/scenes/duel.json") << " ";
  mkfifo((dir / "fifo").c_str(), 0600);
  std::string keys = "\"a\"";
  for (int i = 0; i < 256; ++i)
    keys += ",\"a\"";
  std::ofstream(dir / "long") << good[0] << "\n{\"f\":1,\"dt\":0.0166,\"x\":\""
                              << std::string(65 * 1024, 'x') << "\"}\n";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::string r = "--replay";
  const Case cases[] = {
      {"another version", {r, write("v", edited(0, "\"0.", "\"9."))}, ":1: made by version \"9."},
      {"another format",
       {r, write("f", edited(0, "\"spinduel_replay\":2", "\"spinduel_replay\":7"))},
       ":1: replay format 7"},
      {"not a replay", {r, write("n", {"{\"hello\":1}"})}, ":1: not a replay"},
      {"another scene",
       {r, (dir / "good").string(), "--scene", (dir / "other.json").string()},
       "made on another scene file"},
      {"a broken line", {r, write("t", torn)}, ":4: not valid JSON"},
      {"a missing frame", {r, write("g", gap)}, ":3: expected frame 2"},
      {"a wild step",
       {r, write("s", edited(2, "\"dt\":", "\"dt\":1e9,\"x\":"))},
       ":3: \"dt\" is out of range"},
      {"a bad pointer",
       {r, write("p", edited(1, "\"down\"", "\"jump\""))},
       ":2: unknown pointer event"},
      {"a long line", {r, (dir / "long").string()}, ":2: line longer than 64 KiB"},
      {"an idle run with events",
       {r, write("i", {good[0], "{\"f\":1,\"dt\":0.0166,\"n\":3,\"k\":[\"a\"]}"})},
       ":2: a run of idle frames holds events"},
      {"an idle run of none",
       {r, write("z", {good[0], "{\"f\":1,\"dt\":0.0166,\"n\":0}"})},
       ":2: \"n\" is not a count"},
      {"too many keys",
       {r, write("k", {good[0], "{\"f\":1,\"dt\":0.0166,\"k\":[" + keys + "]}"})},
       ":2: \"k\" is not a list of at most 256 keys"},
      {"a frame after a run",
       {r, write("a", {good[0], "{\"f\":1,\"dt\":0.0166,\"n\":3}", "{\"f\":3,\"dt\":0.0166}"})},
       ":3: expected frame 4"},
      {"a pipe", {r, (dir / "fifo").string()}, "not a regular file"},
      {"a folder", {r, dir.string()}, "not a regular file"},
      {"missing", {r, (dir / "none").string()}, "cannot read"},
      {"with a seed",
       {r, (dir / "good").string(), "--seed", "3"},
       "cannot be combined with --seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--headless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const DuelRun run = Duel(args, false);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(run.summary.is_object()) << "it ran";
  }
}

// A replay cut short after it was checked stops where it no longer holds what was checked, with
// an error rather than a frame made up.
TEST_F(ReplayTest, AReplayCutWhileItPlaysStopsWithAnError) {
  ASSERT_EQ(Duel({"--headless", "--frames", "1", "--record", (dir / "one").string()}).status, 0);
  const fs::path path = dir / "r";
  auto write = [&](long frames) {
    std::ofstream out(path);
    out << Lines(dir / "one").at(0) << "\n";
    for (long f = 1; f <= frames; ++f)
      out << "{\"f\":" << f << ",\"dt\":0.0166}\n";
  };
  write(20000);  // more than the reader holds at once
  app::ReplayReader reader(path.string());
  ASSERT_EQ(reader.frameCount(), 20000);
  write(10);
  long played = 0;
  try {
    while (played < reader.frameCount()) {
      reader.Next();
      ++played;
    }
  } catch (const app::ReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("changed while it was played"), std::string::npos)
        << e.what();
  }
  EXPECT_LT(played, 20000);
}

// A duel played in the window with real clicks at real time plays back headless to the same duel.
TEST_F(ReplayTest, AWindowDuelPlayedWithTheMousePlaysBackHeadless) {
  ASSERT_EQ(PlayInOwnDisplay("7",
                             "for i in 1 2 3 4 5 6 7 8 9 10; do\n"
                             "  xdotool mousemove --window \"$w\" 270 $((300 + i * 40)) click 1\n"
                             "  sleep 0.45\n"
                             "done\n"),
            0)
      << Read(dir / "err");
  DuelRun recorded;
  recorded.summary = Json::parse(Read(dir / "out"));
  ASSERT_GT(recorded.summary["player"]["launches"].get<int>(), 0) << "no click reached the game";
  ExpectSamePlayback(recorded, dir / "r", dir / "t1");
}

// Escape in a window duel pauses it: clicks on the pause panel launch nothing and game time
// stands while the window goes on; Escape again resumes. The paused stretch is no part of the
// duel, so the replay still plays back headless to the same duel.
TEST_F(ReplayTest, AWindowDuelPausedWithEscapeResumesAndPlaysBackHeadless) {
  const auto began = std::chrono::steady_clock::now();
  // A click while the game still loads can be lost, and Escape before the tap has started the
  // duel would quit from the main menu: the trace says when the frames run and when the duel has
  // started (its lines reach the file a few frames late, which only waits longer).
  const std::string trace = Quote((dir / "t1").string());
  const std::string running = "until [ -s " + trace + " ]; do sleep 0.1; done\n";
  const std::string started =
      "until grep -qs '\"started\":true' " + trace + "; do sleep 0.1; done\n";
  ASSERT_EQ(PlayInOwnDisplay(
                "3", running + "xdotool mousemove --window \"$w\" 270 300 click 1\n" + started +
                         "sleep 0.5\n"
                         "xdotool key Escape\n"
                         "sleep 1\n"
                         "for i in 1 2 3; do\n"
                         "  xdotool mousemove --window \"$w\" 270 $((120 + i * 30)) click 1\n"
                         "  sleep 0.3\n"
                         "done\n"
                         "xdotool key Escape\n"),
            0)
      << Read(dir / "err");
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  DuelRun recorded;
  recorded.summary = Json::parse(Read(dir / "out"));
  EXPECT_EQ(recorded.summary["player"]["launches"], 1) << "a click on the pause panel launched";
  // Three seconds of duel took the pause longer on the wall clock.
  EXPECT_GE(recorded.summary["time"].get<double>(), 3.0 - 1e-6);
  EXPECT_GT(wall, 3.0 + 1.0);
  ExpectSamePlayback(recorded, dir / "r", dir / "t1");
}

}  // namespace
