// Whole-file reading and the write-then-rename used for every file the system writes.
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace base {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

IoResult<Bytes> read_file(const std::filesystem::path& path) {
  // Opened without blocking, so that a pipe standing where a file should be cannot hold the open; the size comes
  // from the open file's metadata. A folder is refused the way the operating system refuses reading one; a pipe or
  // device is refused too, since it has no size and could keep a loader waiting for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return tl::unexpected(os_error(errno));
  FilePtr file(::fdopen(fd, "rb"));
  if (!file) {
    int err = errno;
    ::close(fd);
    return tl::unexpected(os_error(err));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) return tl::unexpected(os_error(errno));
  if (S_ISDIR(info.st_mode)) return tl::unexpected(os_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return io_error(IoKind::InvalidInput, "not a regular file");
  Bytes data(static_cast<size_t>(info.st_size));
  size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), file.get());
  if (got != data.size()) {
    if (std::ferror(file.get())) return tl::unexpected(os_error(errno));
    data.resize(got);  // the file shrank while we read it: what was there is what we have
  }
  return data;
}

IoResult<void> write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
  std::filesystem::path tmp = path;
  tmp.replace_extension("tmp");
  {
    FilePtr file(std::fopen(tmp.c_str(), "wb"));
    if (!file) return tl::unexpected(os_error(errno));
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
      return tl::unexpected(os_error(errno));
    }
    if (std::fflush(file.get()) != 0) return tl::unexpected(os_error(errno));
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return tl::unexpected(os_error(errno));
  return {};
}

}  // namespace base
