// A template registry filled from script lines, one command per statement, fed as the interpreter hands them over
// ("ObjectTemplate.create PlayerControlObject Jeep", "ObjectTemplate.setPosition 1/2/3"). The lines are split by
// the script lexer itself, so CRLF text, as real mods are written, and remark lines read as the game reads them.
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
  for (con::Statement& statement : con::lex(script)) {
    const std::string& word = statement.word;
    size_t dot = word.find('.');
    con::Command c{.object = base::ascii_lower(word.substr(0, dot)),
                   .method = base::ascii_lower(word.substr(dot + 1)),
                   .args = std::move(statement.args),
                   .word = word,
                   .file = "test.con",
                   .line = statement.line};
    reg.handle(std::move(c));
  }
  return reg;
}

}  // namespace sim::testing
