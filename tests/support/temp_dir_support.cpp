#include "support/temp_dir_support.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_support {

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder under " + pattern);
  return pattern;
}

TempDir::TempDir() : path_(MakeTempDir("spinduel-test")) {}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string MakeLongDir(const std::string& base, std::size_t length) {
  std::string path = base;
  while (path.size() < length) {
    // Names of at most 200 bytes, the last one just long enough.
    const std::size_t left = length - path.size() - 1;
    const std::size_t name =
        left > 200 && left - 200 < 2 ? left - 2 : std::min<std::size_t>(left, 200);
    path += "/" + std::string(std::max<std::size_t>(name, 1), 'd');
  }
  std::filesystem::create_directories(path);
  return path;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace test_support
