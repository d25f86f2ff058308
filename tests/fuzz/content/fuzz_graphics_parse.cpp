// Any key and value text for graphics::parse (split at the first NUL byte): it sets the key or refuses it and
// changes nothing; what it stores is written as a text that parses back to the same value, and the effective
// values and the description follow without fault.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  std::string_view key = text.substr(0, nul);
  std::string_view value = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
  graphics::GraphicsSettings s;
  graphics::GraphicsSettings before = s;
  auto r = graphics::parse(s, key, value);
  if (!r) {
    if (s != before) std::abort();
    return 0;
  }
  for (const auto& [k, v] : graphics::write(s)) {
    graphics::GraphicsSettings again;
    if (!graphics::parse(again, k, v) || again != s) std::abort();
  }
  for (auto edition : {graphics::Edition::Original, graphics::Edition::Enhanced}) {
    (void)graphics::describe(graphics::resolve(edition, s));
  }
  return 0;
}
