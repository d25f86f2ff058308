// A template registry filled from script lines, one command per line, fed as the interpreter hands them over
// ("ObjectTemplate.create PlayerControlObject Jeep", "ObjectTemplate.setPosition 1/2/3").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "con-game/templates.h"
#include "con-lang/lexer.h"

namespace sim::testing {

inline con::TemplateRegistry registry_from(std::string_view script) {
  con::TemplateRegistry reg{.mode_name = "GPM_CQ"};
  uint64_t line = 0;
  size_t start = 0;
  while (start <= script.size()) {
    size_t end = script.find('\n', start);
    if (end == std::string_view::npos) end = script.size();
    std::string_view text = script.substr(start, end - start);
    start = end + 1;
    ++line;
    std::vector<std::string> words = con::tokenize_line(text);
    if (words.empty()) continue;
    const std::string word = words.at(0);
    size_t dot = word.find('.');
    con::Command c{.object = base::ascii_lower(word.substr(0, dot)),
                   .method = base::ascii_lower(word.substr(dot + 1)),
                   .args = std::vector<std::string>(words.begin() + 1, words.end()),
                   .word = word,
                   .file = "test.con",
                   .line = line};
    reg.handle(std::move(c));
  }
  return reg;
}

}  // namespace sim::testing
