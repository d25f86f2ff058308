// Whole-file reading and the write-then-rename used for every file the system writes.
#include "base/files.h"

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
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return tl::unexpected(os_error(errno));
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return tl::unexpected(os_error(errno));
  long size = std::ftell(file.get());
  if (size < 0) return tl::unexpected(os_error(errno));
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return tl::unexpected(os_error(errno));
  Bytes data(static_cast<size_t>(size));
  size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), file.get());
  if (got != data.size()) {
    if (std::ferror(file.get())) return tl::unexpected(os_error(errno));
    data.resize(got);  // the file shrank while we read it: what was there is what we have
  }
  return data;
}

IoResult<void> write_file_atomic(const std::filesystem::path& path, const Bytes& data) {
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
