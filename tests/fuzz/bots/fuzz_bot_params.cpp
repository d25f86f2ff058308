// Feeds arbitrary bytes to the bots' parameter loader as the file CORVALISK_BOTS_PARAMS names: read from disk,
// checked as UTF-8, read as TOML and applied over the built-in layers. No crash or hang; a load that succeeds
// holds every parameter within its row's range (counts whole), and a refusal names the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "bots/params/params.h"

namespace {

// The file every input is written to, removed when the run ends.
struct LayerFile {
  std::string path =
      (std::filesystem::temp_directory_path() / ("corvalisk-fuzz-bot-params-" + std::to_string(::getpid()) + ".toml"))
          .string();
  ~LayerFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const std::string& layer_path() {
  static const LayerFile file;
  return file.path;
}

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "fuzz_bot_params: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = layer_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  auto loaded = params::load_checked("El_Alamein", {}, path);
  if (!loaded) {
    const std::string& e = loaded.error();
    if (e.rfind("CORVALISK_BOTS_PARAMS=" + path + ": ", 0) != 0 && e.rfind("bots parameters, " + path + ": ", 0) != 0) {
      fault("a refusal that does not name the file: " + e);
    }
    return 0;
  }
  for (const params::ParamDesc& d : params::PARAM_TABLE) {
    const std::optional<double> v = params::get(*loaded, d.name);
    if (!v) fault(std::string("no value for ") + std::string(d.name));
    // A 32-bit field may round a value at a range's end a hair past it; compare in that width.
    const double lo = static_cast<float>(d.min), hi = static_cast<float>(d.max);
    if (!(std::min(lo, d.min) <= *v && *v <= std::max(hi, d.max))) fault(std::string(d.name) + " out of range");
    if (d.unit == "n" && std::trunc(*v) != *v) fault(std::string(d.name) + " not whole");
  }
  return 0;
}
