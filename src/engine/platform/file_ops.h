#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The file system calls behind saving and loading settings, one virtual call per step, so that a
// test can fail any step (EIO, ENOSPC) or kill the process right after it. The base class does
// the real POSIX calls; Posix() is the instance the game uses.
//
// Every call returns 0 on success or an errno value; none throws.
class FileOps {
 public:
  // The steps of an atomic replace, in the order they run.
  enum class Step { OpenTemp, Write, SyncFile, Close, Rename, SyncDir };
  static constexpr Step kSteps[] = {Step::OpenTemp, Step::Write,  Step::SyncFile,
                                    Step::Close,    Step::Rename, Step::SyncDir};
  static const char* StepName(Step step);

  FileOps() = default;
  virtual ~FileOps() = default;
  FileOps(const FileOps&) = delete;
  FileOps& operator=(const FileOps&) = delete;

  static FileOps& Posix();

  // --- the steps of an atomic replace ---
  // Creates a new file for writing; fails with EEXIST if the name is taken.
  virtual int OpenTemp(const std::string& path, int& fd);
  // Writes all of data, continuing after short writes and EINTR.
  virtual int Write(int fd, std::string_view data);
  virtual int SyncFile(int fd);
  virtual int Close(int fd);
  // Replaces `to` atomically.
  virtual int Rename(const std::string& from, const std::string& to);
  virtual int SyncDir(const std::string& dir);

  // --- the rest ---
  // Opens a regular file for reading without ever blocking on a FIFO, with its size in `*size`
  // (unless null): ENOENT when missing, EISDIR for a directory, EINVAL for anything else that is
  // not a regular file (left closed). A link is followed.
  virtual int OpenForRead(const std::string& path, int& fd, std::size_t* size);
  // Reads a whole regular file of at most `limit` bytes, by OpenForRead; EFBIG when too large.
  virtual int ReadFile(const std::string& path, std::size_t limit, std::string& out);
  // Renames without replacing: EEXIST if `to` exists.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  // A second name for a file, never replacing: EEXIST if `to` exists; EPERM, EXDEV or ENOTSUP
  // where the file system has no hard links.
  virtual int LinkNoReplace(const std::string& from, const std::string& to);
  // Opens a file for writing (created when missing, emptied unless `append`) without ever
  // blocking on a FIFO, and refuses anything that is not a regular file before touching it:
  // EISDIR for a directory, EINVAL for the rest. A link is followed.
  virtual int OpenForWrite(const std::string& path, bool append, int& fd);
  // Replaces the contents of a regular file (or creates it) with `data`, by OpenForWrite; the
  // close is checked, so a full disk is an error.
  virtual int WriteFile(const std::string& path, std::string_view data);
  virtual int Remove(const std::string& path);
  // mkdir -p; an existing directory is success.
  virtual int MakeDirs(const std::string& dir, unsigned mode = 0700);
  virtual bool Exists(const std::string& path);
};

// What `path` names when it is not a regular file ("a directory", "a named pipe", "a socket",
// "a device"), following links; "" for a regular file or nothing at all.
std::string NotARegularFile(const std::string& path);

// Why a file could not be read or written, for a message after its name: "is a named pipe, not
// a regular file", "is larger than 16 MiB", or the system's words.
std::string FileErrorText(const std::string& path, int err, std::size_t limit = 0);

// The folder part of a path ("." for a bare file name).
std::string ParentDir(const std::string& path);

}  // namespace engine
