#include "render_test_support.h"
#include "support/temp_dir_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace render_test {

namespace fs = std::filesystem;

// Single quotes keep every argument whole in the shell.
std::string Quote(const std::string& s) {
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

namespace {

// A run of the program in a fresh folder that holds its settings, analytics and output, removed
// with everything in it when the run goes, whether the test passed or not.
struct Run {
  Run(const std::vector<std::string>& args, const std::string& settingsJson) {
    dir = test_support::MakeTempDir("spinduel-render");
    if (!settingsJson.empty())
      std::ofstream(dir / "settings.json") << settingsJson;
    command = Quote(SPINDUEL_BIN) + " --settings " + Quote((dir / "settings.json").string()) +
              " --analytics " + Quote((dir / "analytics.jsonl").string());
    for (const std::string& a : args)
      command.append(" ").append(Quote(a));
  }
  ~Run() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  fs::path dir;
  std::string command;
};

void Execute(const std::string& command) {
  // This waits for the program to end, so its files are complete when read. The status is the raw
  // wait status: on Linux an exit code of 1 shows as 256.
  const int status = std::system(command.c_str());
  if (status != 0)
    throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
}

}  // namespace

glm::vec3 Image::At(int x, int y) const {
  // Rows are stored from the top, while y counts from the bottom: in a picture 960 high, y = 0
  // reads row 959. Both x and y must lie inside the picture.
  const std::size_t i =
      (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
       static_cast<std::size_t>(x)) *
      4;
  return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
}

Image Screenshot(const std::vector<std::string>& args, const std::string& settingsJson,
                 const std::string& window, std::string* log) {
  const Run run(args, settingsJson);
  const fs::path png = run.dir / "frame.png";
  // The display libraries (D-Bus, the GL driver, unloaded before exit) leave allocations behind
  // that are not the game's; window runs skip the leak check, headless runs keep it.
  std::string command = "env ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " + run.command +
                        " --window " + window + " --screenshot " + Quote(png.string());
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display)
    command = "xvfb-run -a -s '-screen 0 1280x1024x24' " + command;
  const fs::path err = run.dir / "stderr.txt";
  Execute(command + " > /dev/null" + (log ? " 2> " + Quote(err.string()) : ""));
  if (log)
    *log = test_support::ReadText(err.string());
  return ReadPng(png.string(), command);
}

Image ReadPng(const std::string& path, const std::string& madeBy) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data)
    throw std::runtime_error("no screenshot from: " + madeBy);
  Image image{w, h, std::vector<uint8_t>(data, data + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(data);
  return image;
}

nlohmann::json Dump(const std::vector<std::string>& args, const std::string& settingsJson,
                    const std::string& screen) {
  const Run run(args, settingsJson);
  const fs::path file = run.dir / "dump.json";
  Execute(run.command + " --headless --screen " + screen + " --dump " + Quote(file.string()) +
          " > /dev/null");
  return nlohmann::json::parse(std::ifstream(file));
}

HeadlessRun Headless(const std::vector<std::string>& args, const std::string& screen) {
  const Run run(args, "");
  const fs::path summary = run.dir / "summary.json", trace = run.dir / "trace.jsonl";
  // The summary is what the program prints, so here standard output goes to a file instead of
  // being dropped.
  Execute(run.command + " --headless --screen " + screen + " --trace " + Quote(trace.string()) +
          " > " + Quote(summary.string()));
  HeadlessRun result;
  result.summary = nlohmann::json::parse(std::ifstream(summary));
  // The trace holds one JSON value to a line, so each line is parsed by itself.
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    result.trace.push_back(nlohmann::json::parse(line));
  return result;
}

nlohmann::json Fields(const nlohmann::json& dump, const std::string& path,
                      const std::string& type) {
  for (const auto& o : dump.at("objects")) {
    if (o.at("path") != path)
      continue;
    for (const auto& c : o.at("components")) {
      if (c.at("type") == type)
        return c.at("fields");
    }
  }
  // Throwing with the names tells a renamed object or component apart from a wrong value.
  throw std::runtime_error("no " + type + " on " + path + " in the dump");
}

glm::vec4 ScreenRect(const nlohmann::json& dump, const std::string& path) {
  const auto r = Fields(dump, path, "RectTransform").at("screenRect");
  return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

std::string SourcePath(const std::string& relative) {
  // The source folder is fixed at build time, so tests find their files from any working folder.
  return std::string(SPINDUEL_SOURCE_DIR) + "/" + relative;
}

}  // namespace render_test
