// The level copy. Only script texts are rewritten: the binary files keep their bytes.
#include "gamemaker/level_copy.h"

#include <string>

#include <fmt/format.h>

namespace gamemaker {
namespace {

// Duplicates a level's archive inside a ModLayout under another name. add_level_copy finds the
// source by its exact path, passes each entry's name through replaced(), and does the same to the
// text when script() recognises the extension. The replacement is case-sensitive and resumes after
// each match, so inserted text is not searched again, even when the new name contains the old one.
// `from` must not be empty, or the search would never advance.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t found = text.find(from, at);
    if (found == std::string_view::npos) break;
    out.append(text.substr(at, found - at));
    out.append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

bool script(std::string_view name) {
  // Only the name is folded to lower case, so `tail` must be given in lower case: "Init.CON"
  // matches ".con".
  const auto ends = [name](std::string_view tail) {
    if (name.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
      char c = name[name.size() - tail.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != tail[i]) return false;
    }
    return true;
  };
  return ends(".con") || ends(".inc");
}

}  // namespace

void add_level_copy(ModLayout& mod, std::string_view level, std::string_view copy) {
  const std::string source = fmt::format("bf1942/levels/{}.rfa", level);
  for (size_t i = 0; i < mod.archives.size(); ++i) {
    if (mod.archives[i].path != source) continue;
    ArchiveLayout copied{.path = fmt::format("bf1942/levels/{}.rfa", copy), .options = mod.archives[i].options};
    for (const RfaFile& file : mod.archives[i].files) {
      RfaFile f{.name = replaced(file.name, level, copy), .data = file.data};
      if (script(file.name)) {
        const std::string text(f.data.begin(), f.data.end());
        const std::string renamed = replaced(text, level, copy);
        f.data.assign(renamed.begin(), renamed.end());
      }
      copied.files.push_back(std::move(f));
    }
    // Adding to mod.archives may move its elements, so the copy is built apart and the function
    // returns straight after.
    mod.archives.push_back(std::move(copied));
    return;
  }
}

}  // namespace gamemaker
