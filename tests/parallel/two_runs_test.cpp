#include <sys/wait.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "support/game_process_support.h"
#include "support/temp_dir_support.h"

namespace {

// One headless duel: its seed, its touch script, and the files it writes under `dir`.
struct Duel {
  uint64_t seed;
  const char* script;
  std::string name;

  std::vector<std::string> Args(const test_support::TempDir& dir, const std::string& tag) const {
    const std::string base = dir / (name + "-" + tag);
    return {"--headless",
            "--seed",
            std::to_string(seed),
            "--seconds",
            "70",
            "--until-finished",
            "--input",
            dir / (name + ".txt"),
            "--trace",
            base + ".trace.jsonl",
            "--settings",
            base + ".settings.json",
            "--analytics",
            base + ".analytics.jsonl"};
  }
};

// A trace with the wall-clock times and session ids of the analytics lines it logged blanked:
// what two runs of one duel, at two moments, share.
std::string Blanked(const std::string& trace) {
  static const std::regex kWallClock(R"re(\\"(time|session)\\":\\"[^\\"]*\\")re");
  return std::regex_replace(trace, kWallClock, "$1:_");
}

const Duel kDuels[] = {
    {3,
     "0.5 click 540 960\n1.4 click 300 1200\n2.2 down 700 900\n2.6 up 700 900\n4 click 540 700\n"
     "6.5 click 200 1500\n9 click 540 960\n",
     "a"},
    {11, "0.8 click 540 960\n2 click 800 600\n3.5 click 540 960\n5 key Space\n7.5 click 100 1800\n",
     "b"},
};

// Two duels side by side on two threads of one process, each with its own seed and touches,
// play exactly as each plays alone in a process of its own: nothing of one run reaches the other.
TEST(TwoRuns, SideBySideOnTwoThreadsTheyTraceAsTwoProcessesDo) {
  test_support::TempDir dir;
  for (const Duel& run : kDuels)
    test_support::WriteText(dir / (run.name + ".txt"), run.script);

  for (const Duel& run : kDuels) {
    std::vector<std::string> args = run.Args(dir, "process");
    args.insert(args.begin(), SPINDUEL_BIN);
    test_support::GameProcess game(args, dir / (run.name + "-process.out"),
                                   dir / (run.name + "-process.err"));
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << run.name << ": " << test_support::ReadText(dir / (run.name + "-process.err"));
  }

  int statuses[2] = {-1, -1};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    const app::Options options = app::ParseOptions(kDuels[i].Args(dir, "thread"));
    threads.emplace_back([&statuses, i, options] { statuses[i] = app::RunHeadless(options); });
  }
  for (std::thread& t : threads)
    t.join();

  for (int i = 0; i < 2; ++i) {
    const std::string name = kDuels[i].name;
    EXPECT_EQ(statuses[i], 0) << name;
    const std::string process =
        Blanked(test_support::ReadText(dir / (name + "-process.trace.jsonl")));
    const std::string thread =
        Blanked(test_support::ReadText(dir / (name + "-thread.trace.jsonl")));
    ASSERT_FALSE(process.empty()) << name;
    EXPECT_TRUE(process == thread) << name << ": the trace of the run on a thread differs";
    EXPECT_EQ(test_support::ReadText(dir / (name + "-thread.settings.json")),
              test_support::ReadText(dir / (name + "-process.settings.json")))
        << name;
  }
  EXPECT_NE(test_support::ReadText(dir / "a-thread.trace.jsonl"),
            test_support::ReadText(dir / "b-thread.trace.jsonl"));
}

}  // namespace
