// Any bytes as the game's init script and as an object script, through the template registry: no crash, no
// hang, and every stored template is found again under its own namespace and name.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "con-game/interpreters.h"

namespace {

class TwoScripts final : public con::SourceLoader {
 public:
  TwoScripts(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    if (path == "bf1942/game/init.con" || path == "objects/a.con") return bytes_;
    return std::nullopt;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TwoScripts loader(data, size);
  // The default budget, as a level load has it: it must bound every input's time and memory.
  con::Interpreter<con::TemplateRegistry> interpreter(con::TemplateRegistry{.mode_name = "GPM_CQ"}, loader);
  interpreter.run_file("bf1942/game/init.con");
  interpreter.handler().clear_object_templates();
  interpreter.run_file("objects/a.con");
  const con::TemplateRegistry& reg = interpreter.handler();
  for (const auto& [key, tmpl] : reg.templates) {
    if (reg.find(tmpl.ns, tmpl.name) != &tmpl) std::abort();
    (void)tmpl.get("position");
    (void)tmpl.get_all("addTemplate");
  }
  return 0;
}
