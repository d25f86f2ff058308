// Template registries for the readers' tests and the sim fuzz targets, filled by running script text through the
// start-up interpreter, exactly as the game's object scripts fill the level's registry (CRLF, rem lines, constants
// and all).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "con-game/interpreters.h"
#include "con-game/templates.h"

namespace sim_test {

// One script held in memory at one path; every other path is missing.
class OneScript : public con::SourceLoader {
 public:
  static constexpr std::string_view PATH = "objects/test/objects.con";

  explicit OneScript(std::string_view text, std::string_view path = PATH)
      : path_(path), bytes_(text.begin(), text.end()) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    if (path != path_) return std::nullopt;
    return bytes_;
  }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
};

// The registry that running `script` as the script at `path` leaves (mode "GPM_CQ", the default budget).
inline con::TemplateRegistry run_script(std::string_view script, std::string_view path = OneScript::PATH) {
  OneScript source(script, path);
  con::Interpreter<con::TemplateRegistry> interpreter(con::TemplateRegistry{.mode_name = "GPM_CQ"}, source);
  interpreter.run_file(path);
  return std::move(interpreter.handler());
}

// The object template of that name, which the test's script must have made.
inline const con::Template& object_template(const con::TemplateRegistry& registry, std::string_view name) {
  const con::Template* found = registry.find("objecttemplate", name);
  if (found == nullptr) throw std::runtime_error("no object template " + std::string(name));
  return *found;
}

}  // namespace sim_test
