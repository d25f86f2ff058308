// The write-then-replace used for every file the system writes.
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
  return replace_file(tmp, path);
}

}  // namespace base
