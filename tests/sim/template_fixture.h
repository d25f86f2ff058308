// Template registries for the readers' tests, filled by running script text through the start-up interpreter,
// exactly as the game's object scripts fill the level's registry (CRLF, rem lines, constants and all).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "con-game/interpreters.h"
#include "con-game/templates.h"

namespace sim_test {

// One script held in memory at a fixed path.
class OneScript : public con::SourceLoader {
 public:
  explicit OneScript(std::string_view text) : bytes_(text.begin(), text.end()) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    if (path != PATH) return std::nullopt;
    return bytes_;
  }
  static constexpr std::string_view PATH = "objects/test/objects.con";

 private:
  std::vector<uint8_t> bytes_;
};

// The registry that running `script` leaves.
inline con::TemplateRegistry run_script(std::string_view script) {
  OneScript source(script);
  con::Interpreter<con::TemplateRegistry> interpreter(con::TemplateRegistry{.mode_name = "GPM_CQ"}, source);
  interpreter.run_file(OneScript::PATH);
  return std::move(interpreter.handler());
}

// The object template of that name, which the test's script must have made.
inline const con::Template& object_template(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* found = registry.find("objecttemplate", name);
  if (found == nullptr) throw std::runtime_error("no object template " + std::string(name));
  return *found;
}

}  // namespace sim_test
