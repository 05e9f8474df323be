#include "engine/platform/settings_replace.h"

#include <unistd.h>

#include <cerrno>

namespace engine {

int WriteTemp(FileOps& ops, const std::string& file, unsigned& count, const std::string& text,
              std::string& temp, FileOps::Step& failed) {
  const std::string dir = ParentDir(file);
  failed = FileOps::Step::OpenTemp;
  if (int err = ops.MakeDirs(dir); err != 0)
    return err;
  // A unique temporary name: two running games must not write into each other's file.
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    temp = file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
    err = ops.OpenTemp(temp, fd);
  }
  if (err != 0)
    return err;
  failed = FileOps::Step::Write;
  err = ops.Write(fd, text);
  if (err == 0) {
    failed = FileOps::Step::SyncFile;
    err = ops.SyncFile(fd);
  }
  if (err != 0) {
    ops.Close(fd);
  } else {
    failed = FileOps::Step::Close;
    err = ops.Close(fd);
  }
  if (err != 0)
    ops.Remove(temp);
  return err;
}

ReplaceResult ReplaceSettings(FileOps& ops, const std::string& file, unsigned& count,
                              const std::string& text) {
  std::string temp;
  FileOps::Step failed{};
  if (int err = WriteTemp(ops, file, count, text, temp, failed); err != 0) {
    return {err,
            failed == FileOps::Step::OpenTemp && temp.empty() ? "create folder"
                                                              : FileOps::StepName(failed),
            false};
  }
  if (int err = ops.Rename(temp, file); err != 0) {
    ops.Remove(temp);
    return {err, FileOps::StepName(FileOps::Step::Rename), false};
  }
  if (int err = ops.SyncDir(ParentDir(file)); err != 0)
    return {err, "sync folder", true};
  return {};
}

}  // namespace engine
