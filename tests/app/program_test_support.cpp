#include "program_test_support.h"
#include "support/temp_dir_support.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Nothing can be escaped inside single quotes, so a quote in s closes them, adds an escaped one
// and reopens: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void ProgramTest::SetUp() {
  dir = test_support::MakeTempDir("spinduel-app");
}

void ProgramTest::TearDown() {
  fs::remove_all(dir);
}

std::string ProgramTest::Command(const std::vector<std::string>& args, bool files) const {
  std::string command = Quote(SPINDUEL_BIN);
  if (files)
    command += " --settings " + Quote((dir / "settings.json").string()) + " --analytics " +
               Quote((dir / "analytics.jsonl").string());
  for (const std::string& a : args)
    command.append(" ").append(Quote(a));
  return command;
}

ProgramRun ProgramTest::Spinduel(const std::vector<std::string>& args, bool files) const {
  const std::string command = Command(args, files) + " > " + Quote((dir / "out").string()) +
                              " 2> " + Quote((dir / "err").string());
  const int raw = std::system(command.c_str());
  ProgramRun run;
  // system returns a wait status, not the exit code; -1 marks a shell that did not exit normally.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Read(dir / "out");
  run.err = Read(dir / "err");
  return run;
}

}  // namespace apptest
