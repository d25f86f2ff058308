// The write-then-replace used for every file the system writes.
#include "base/files.h"

#include <cerrno>
#include <fstream>

namespace base {

namespace {

// The C library's error of the last failed stream step; a stream that failed without one gives EIO.
IoError stream_error() { return os_error(errno != 0 ? errno : EIO); }

}  // namespace

IoResult<void> write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
  std::filesystem::path tmp = path;
  tmp.replace_extension("tmp");
  {
    // Streams open paths in the system's own form (UTF-16 on Windows).
    errno = 0;
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    if (!file) return tl::unexpected(stream_error());
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    file.flush();
    if (!file) return tl::unexpected(stream_error());
    file.close();
    if (file.fail()) return tl::unexpected(stream_error());
  }
  return replace_file(tmp, path);
}

}  // namespace base
