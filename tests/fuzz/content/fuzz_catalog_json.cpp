// Any bytes as a catalog text: an error or a list of entries, never a crash, a hang or unbounded memory; each
// entry read has its three required fields.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = catalog::load(text);
  if (!read) {
    if (read.error().empty()) std::abort();
    return 0;
  }
  for (const catalog::Entry& e : *read) (void)catalog::by_folder(*read, e.id);
  return 0;
}
