// Whole files for the loaders and writers: one read of a file's full length (the platform layer's read_file),
// and the write-then-replace used for every file the system writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/error.h"
#include "base/platform.h"

namespace base {

// Writes `data` to `path` through "<path>.tmp" and one replace, so a reader never sees half a file.
IoResult<void> write_file_atomic(const std::filesystem::path& path, std::span<const uint8_t> data);

}  // namespace base
