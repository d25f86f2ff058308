// Any bytes as a mod's init.con, and its first line as an environment path list: no crash, no hang.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "con-game/interpreters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> entries = con::split_path_list(text.substr(0, text.find('\n')));
  for (const std::string& entry : entries) {
    if (entry.find('"') != std::string::npos) std::abort();  // quotes never reach an entry
  }
  con::InitConSource source(std::vector<uint8_t>(data, data + size));
  // The budget the mod loader gives an init chain.
  con::Interpreter<con::ModInitHandler> interpreter(con::ModInitHandler{}, source,
                                                    con::Limits{.budget_bytes = con::MOD_INIT_BUDGET_BYTES});
  interpreter.run_file("init.con");
  return 0;
}
