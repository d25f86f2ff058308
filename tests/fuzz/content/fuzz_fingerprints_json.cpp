// Any bytes as a fingerprint text: an error or the tables, never a crash, a hang or unbounded memory.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/fingerprint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = fingerprint::load(text);
  if (!read) {
    if (read.error().empty()) std::abort();
    return 0;
  }
  size_t rows = 0;
  for (const fingerprint::Table& t : *read) rows += t.files.size();
  if (rows > size) std::abort();  // every row costs at least its own bytes of text
  return 0;
}
