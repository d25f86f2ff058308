// Scratch folders under fresh random names, made with a create that fails on an existing folder, so parallel test
// processes never share one, on every system.
#include "gamemaker/temp_folder.h"

#include <random>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/rows.h"

namespace gamemaker {

namespace {

constexpr int MAX_NAME_TRIES = 100;  // a name already taken is tried again with another

}  // namespace

TempFolder::TempFolder() {
  std::error_code ec;
  std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec) base::fail(fmt::format("no temporary folder: {}", ec.message()));
  std::random_device source;
  std::mt19937_64 names(static_cast<uint64_t>(source()) << 32 | source());
  for (int attempt = 0; attempt < MAX_NAME_TRIES; ++attempt) {
    std::filesystem::path candidate = root / fmt::format("corvalisk-{:012x}", names() & 0xffffffffffffULL);
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
    if (ec) base::fail(fmt::format("cannot make a temporary folder in {}: {}", base::utf8_from_path(root), ec.message()));
  }
  base::fail(fmt::format("cannot make a temporary folder in {}: every name tried was taken", base::utf8_from_path(root)));
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace gamemaker
