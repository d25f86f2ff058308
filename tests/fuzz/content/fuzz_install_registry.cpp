// Any bytes as a Wine "system.reg" and as the output of `reg query`: no crash, no hang, and the values keep
// their promises (valid UTF-8; a registry value neither empty nor padded; a Wine value stays in drive_c).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/unicode.h"
#include "base/white_space.h"
#include "content/discovery.h"
#include "content/path_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (std::optional<std::string> value = discovery::system_reg_value(bytes)) {
    if (!base::is_valid_utf8(*value)) std::abort();
    const std::filesystem::path prefix = "/prefix";
    if (!content::lies_in(discovery::wine_value_folder(prefix, *value), prefix / "drive_c")) std::abort();
  }
  if (std::optional<std::string> value = discovery::reg_output_value(bytes)) {
    if (value->empty() || !base::is_valid_utf8(*value)) std::abort();
    if (base::trim_white_space(*value).size() != value->size()) std::abort();
  }
  return 0;
}
