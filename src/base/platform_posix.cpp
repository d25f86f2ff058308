// The POSIX side of the platform layer: the only file of the system that includes the operating system's
// headers. Files are opened with O_NONBLOCK so that a pipe cannot hold the open, and read with pread so that a
// read never moves a shared file position. Folders are read with readdir, each entry looked up beside the open
// folder (fstatat), which gives its kind, length and identity at once.
#include "base/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace base {

namespace {

int fd_of(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(text); }

std::string utf8_from_path(const std::filesystem::path& path) { return path.native(); }

IoResult<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return tl::unexpected(os_error(errno));
  RegularFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return tl::unexpected(os_error(errno));
  // A folder is refused the way the operating system refuses reading one; a pipe or device has no size and
  // could keep a loader waiting for ever.
  if (S_ISDIR(info.st_mode)) return tl::unexpected(os_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return io_error(IoKind::InvalidInput, "not a regular file");
  file.size_bytes_ = static_cast<uint64_t>(info.st_size);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_bytes_(other.size_bytes_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(fd_of(handle_));
    handle_ = std::exchange(other.handle_, -1);
    size_bytes_ = other.size_bytes_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) ::close(fd_of(handle_));
}

IoResult<Bytes> RegularFile::read_up_to(uint64_t offset, size_t n) const {
  if (offset > static_cast<uint64_t>(INT64_MAX) || n > static_cast<uint64_t>(INT64_MAX) - offset) {
    return tl::unexpected(os_error(EINVAL));
  }
  Bytes data(n);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd_of(handle_), data.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(os_error(errno));
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  data.resize(got);
  return data;
}

IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return tl::unexpected(os_error(errno));
  return {};
}

IoResult<FileLock> FileLock::acquire(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return tl::unexpected(os_error(errno));
  FileLock lock(fd);
  // flock belongs to the open file, not to the process, so it also keeps two runs of one process apart, and it
  // goes with the last descriptor when the process dies.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return tl::unexpected(os_error(errno));
  }
  return lock;
}

void FileLock::release() {
  // Closing the only descriptor drops the lock.
  if (handle_ >= 0) ::close(fd_of(handle_));
  handle_ = -1;
}

std::optional<FolderId> folder_id(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderId{.device = static_cast<uint64_t>(info.st_dev), .node = static_cast<uint64_t>(info.st_ino)};
}

IoResult<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return tl::unexpected(os_error(errno));
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  const int at = ::dirfd(dir);
  std::vector<FolderEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (e == nullptr) {
      if (errno != 0) return tl::unexpected(os_error(errno));
      return entries;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry{.name = std::filesystem::path(name)};
    entry.link = e->d_type == DT_LNK;
    struct stat info {};
    if (e->d_type == DT_UNKNOWN && ::fstatat(at, e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.link = S_ISLNK(info.st_mode);
    }
    // Looked up beside the open folder, links followed: what cannot be looked at (a broken link) is Other.
    if (::fstatat(at, e->d_name, &info, 0) == 0) {
      if (S_ISREG(info.st_mode)) {
        entry.kind = EntryKind::File;
        entry.size_bytes = static_cast<uint64_t>(info.st_size);
      } else if (S_ISDIR(info.st_mode)) {
        entry.kind = EntryKind::Folder;
        entry.id = FolderId{.device = static_cast<uint64_t>(info.st_dev), .node = static_cast<uint64_t>(info.st_ino)};
      }
    }
    entries.push_back(std::move(entry));
  }
}

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace base
