// Fills a template registry from script lines the way the start-up interpreter hands commands over, so that
// the world tests read registries written as the game's scripts are. One line is "Word.method arg arg …",
// arguments separated by spaces; "rem" lines are skipped; no variables, blocks or runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "con-game/templates.h"
#include "con-lang/lexer.h"

namespace world_test {

struct ScriptFeed {
  con::TemplateRegistry registry{.mode_name = "GPM_CQ"};
  std::string file = "bf1942/levels/test/init.con";  // the running script, for locations
  uint64_t line = 0;

  // Runs each line of `script` (lines end with '\n' or "\r\n"; blank lines skipped).
  ScriptFeed& run(std::string_view script) {
    size_t start = 0;
    while (start <= script.size()) {
      size_t end = script.find('\n', start);
      if (end == std::string_view::npos) end = script.size();
      statement(script.substr(start, end - start));
      start = end + 1;
    }
    return *this;
  }

  // Runs `script` as if it were the script at `path`.
  ScriptFeed& run_at(std::string_view path, std::string_view script) {
    file = path;
    line = 0;
    return run(script);
  }

 private:
  void statement(std::string_view text) {
    ++line;
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (text.starts_with("rem ") || text == "rem") return;
    std::vector<std::string> words = con::tokenize_line(text);
    if (words.empty()) return;
    const std::string word = words.front();
    size_t dot = word.find('.');
    con::Command c{.object = base::ascii_lower(word.substr(0, dot)),
                   .method = dot == std::string::npos ? "" : base::ascii_lower(word.substr(dot + 1)),
                   .args = std::vector<std::string>(words.begin() + 1, words.end()),
                   .word = word,
                   .file = file,
                   .line = line};
    registry.handle(std::move(c));
  }
};

}  // namespace world_test
