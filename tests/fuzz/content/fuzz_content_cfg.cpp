// Any bytes as content.cfg: reading never fails, and what it reads is written and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  config::Config read = config::read(text);
  std::string written = config::write(read);
  if (!written.starts_with(config::HEADER)) std::abort();
  if (config::read(written) != read) std::abort();
  if (config::write(config::read(written)) != written) std::abort();
  return 0;
}
