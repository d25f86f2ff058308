// The steps of the platform layer that are the same on every system, built on each side's own primitives.
#include "base/platform.h"

#include <utility>

namespace base {

IoResult<Bytes> RegularFile::read_at(uint64_t offset, size_t n) const {
  auto data = read_up_to(offset, n);
  if (data && data->size() != n) return unexpected_eof();
  return data;
}

std::string_view name(EntryKind kind) {
  switch (kind) {
    case EntryKind::File: return "File";
    case EntryKind::Folder: return "Folder";
    case EntryKind::Other: return "Other";
  }
  return "?";
}

IoResult<Bytes> read_file(const std::filesystem::path& path) {
  auto file = RegularFile::open(path);
  if (!file) return tl::unexpected(std::move(file.error()));
  // The file shrank while we read it: what was there is what we have.
  return file->read_up_to(0, static_cast<size_t>(file->size_bytes()));
}

// A lock's handle moves with it; only the system's side knows how to let one go (`release`).
FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

}  // namespace base
