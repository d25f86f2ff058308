// Where the interpreter reads scripts from. It asks by normalised path (forward slashes, lower case, no empty,
// "." or ".." parts) and reads the bytes as Latin-1 text, each byte one character; a loader never decodes or
// checks them. The loader is chosen at run time (the mod's init.con alone, or the mounted file system).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace con {

class SourceLoader {
 public:
  virtual ~SourceLoader() = default;

  // The script's bytes, or none when there is no script at `path` (or it cannot be read).
  virtual std::optional<std::vector<uint8_t>> load(std::string_view path) = 0;
};

}  // namespace con
