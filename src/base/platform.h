// The one seam to the operating system: whole-file reads, regular files opened for positioned reads, folder
// listings with each entry's kind and size, a folder's identity, replacing a file, a lock on a lock file, paths
// to and from UTF-8 text, the process environment and overflow-checked arithmetic. Declarations only; each
// operating system has one source file behind them (platform_posix.cpp, platform_win32.cpp), and no other file
// of the system includes an operating system's headers.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

using Bytes = std::vector<uint8_t>;

// A regular file opened for reading. The open never blocks: a pipe, device or socket standing where a file should
// be is refused ("not a regular file") instead of holding the caller, and a folder gives the operating system's
// error for reading one. Reads name their position, so several threads may read one file at once.
class RegularFile {
 public:
  static IoResult<RegularFile> open(const std::filesystem::path& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  uint64_t size_bytes() const { return size_bytes_; }  // the length when it was opened

  // Reads exactly `n` bytes at `offset`; fewer (the file ended) is the end-of-file error.
  IoResult<Bytes> read_at(uint64_t offset, size_t n) const;
  // Reads up to `n` bytes at `offset`: fewer only where the file ends.
  IoResult<Bytes> read_up_to(uint64_t offset, size_t n) const;

 private:
  RegularFile(intptr_t handle, uint64_t size_bytes) : handle_(handle), size_bytes_(size_bytes) {}

  intptr_t handle_ = -1;  // the operating system's handle; -1 when moved from
  uint64_t size_bytes_ = 0;
};

// A path from UTF-8 text (a line of content.cfg, an environment value, an argument, a folder a script names), and
// a path's UTF-8 text, to print or save. On POSIX a path is bytes and both keep them as they are; on Windows both go
// through UTF-16, since a plain std::string is read in the ANSI code page there, which garbles every character
// outside it. Bytes that are not UTF-8 become U+FFFD on Windows.
std::filesystem::path path_from_utf8(std::string_view text);
std::string utf8_from_path(const std::filesystem::path& path);

// Reads a regular file whole: its length when opened, or what it still held when it shrank meanwhile.
IoResult<Bytes> read_file(const std::filesystem::path& path);

// Puts `from` in the place of `to` in one step, replacing what was there.
IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// An exclusive lock on a lock file, held until the FileLock goes away (or the process ends, however it ends:
// the system drops the lock with the process, so a killed run never leaves a lock behind). The file is created
// when it is not there and is never removed, since removing a lock file races with the next run opening it.
// Taking the lock waits while another process holds it.
class FileLock {
 public:
  static IoResult<FileLock> acquire(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(intptr_t handle) : handle_(handle) {}
  void release();

  intptr_t handle_ = -1;  // the operating system's handle; -1 when moved from
};

// What tells one folder from another however it is reached (through links or not).
struct FolderId {
  uint64_t device = 0;
  uint64_t node = 0;

  auto operator<=>(const FolderId&) const = default;
};

// The identity of the folder at `path`, links followed; none when it is not a folder or cannot be looked at.
// On Windows this opens the folder, which costs far more than listing it: ask only where the answer matters.
std::optional<FolderId> folder_id(const std::filesystem::path& path);

// What a folder's entry is, links followed: a regular file, a folder, or anything else (a device, a pipe, a
// socket, or a link that leads nowhere or to what cannot be looked at).
enum class EntryKind : uint8_t { File, Folder, Other };

std::string_view name(EntryKind kind);

// One entry of a folder listing.
struct FolderEntry {
  std::filesystem::path name;         // the entry's own name, without its folder
  EntryKind kind = EntryKind::Other;  // of what a link leads to
  bool link = false;                  // a symbolic link or junction rather than what it leads to
  uint64_t size_bytes = 0;            // a file's length; 0 for everything else
  std::optional<FolderId> id;         // a folder's identity where the listing had it for free (POSIX), else none
};

// The entries of `folder` in the order the system lists them, without "." and "..": names, kinds and sizes in
// one pass over the folder, as the system's own listing gives them (Windows), or looked up beside the open
// folder (POSIX). Only a link costs an open of what it leads to. A folder that cannot be listed, or a listing
// that fails part way, is the operating system's error.
IoResult<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

// Reads one environment variable: its value's bytes, or none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment, read anew at every lookup.
EnvLookup process_env();

// a + b and a × b, or none when the result does not fit the type. Written in plain C++ (one comparison, or one
// division for a product), so every compiler and system gives the same answers.
template <std::unsigned_integral T>
constexpr std::optional<T> checked_add(T a, T b) {
  if (b > std::numeric_limits<T>::max() - a) return std::nullopt;
  return static_cast<T>(a + b);
}

template <std::unsigned_integral T>
constexpr std::optional<T> checked_mul(T a, T b) {
  if (a != 0 && b > std::numeric_limits<T>::max() / a) return std::nullopt;
  return static_cast<T>(a * b);
}

}  // namespace base
