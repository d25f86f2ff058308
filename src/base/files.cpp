// Whole-file reading and the write-then-rename used for every file the system writes.
#include "base/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace base {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
// Reads what a pipe or device gives until its end, for files whose size is not known up front.
IoResult<Bytes> read_stream(std::FILE* file) {
  Bytes data;
  uint8_t chunk[65536];
  while (size_t got = std::fread(chunk, 1, sizeof chunk, file)) data.insert(data.end(), chunk, chunk + got);
  if (std::ferror(file)) return tl::unexpected(os_error(errno));
  return data;
}

}  // namespace

IoResult<Bytes> read_file(const std::filesystem::path& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return tl::unexpected(os_error(errno));
  // The size comes from the open file's metadata; a folder (which opens for reading here) is refused the way the
  // operating system refuses reading one, instead of trusting the size it reports.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0) return tl::unexpected(os_error(errno));
  if (S_ISDIR(info.st_mode)) return tl::unexpected(os_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return read_stream(file.get());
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
