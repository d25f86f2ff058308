// Whole-file reading for the loaders: one open, one read of the file's full length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/error.h"

namespace base {

using Bytes = std::vector<uint8_t>;

// Reads the whole file; errors are the operating system's.
IoResult<Bytes> read_file(const std::filesystem::path& path);

// Writes `data` to `path` through "<path>.tmp" and one rename, so a reader never sees half a file.
IoResult<void> write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> data);

}  // namespace base
