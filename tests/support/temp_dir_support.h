#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder "<prefix>-XXXXXX" under the temporary directory ($TMPDIR, else /tmp), for the
// caller to remove; throws when none can be made.
std::string MakeTempDir(const std::string& prefix);

// A fresh folder under the temporary directory, removed with everything in it at the end of the
// test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

// Makes a folder inside `base` whose path is exactly `length` bytes long, and returns it. Paths
// near the system's limit make writes fail for root too (permission bits do not stop root): a
// file in a folder of 4,070 bytes cannot be named in one path.
std::string MakeLongDir(const std::string& base, std::size_t length);

// A whole file's bytes; empty when it cannot be read.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace test_support
