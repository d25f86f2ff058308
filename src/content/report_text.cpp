// Text helpers of the printed reports.
#include "content/report_text.h"

#include "base/unicode.h"

namespace content {

size_t char_count(std::string_view text) {
  size_t count = 0;
  // next_utf8 moves `pos` past one character, or past one ill-formed part, so the loop counts
  // calls rather than bytes; a two-byte letter adds one.
  for (size_t pos = 0; pos < text.size(); ++count) base::next_utf8(text, pos);
  return count;
}

std::string pad_right(std::string_view text, size_t width) {
  std::string out(text);
  for (size_t n = char_count(text); n < width; ++n) out.push_back(' ');
  return out;
}

// The result is a view into `mod_path`, so the caller's text must outlive it. For "/mods/foo/",
// `first` is 1 and `last` is 8, which leaves "mods/foo"; the separator at 4 then gives "foo".
std::string_view mod_path_last_name(std::string_view mod_path) {
  size_t first = mod_path.find_first_not_of("/\\");
  // Empty or all-separator text ends here, so `last` below is always a real position.
  if (first == std::string_view::npos) return {};
  size_t last = mod_path.find_last_not_of("/\\");
  std::string_view trimmed = mod_path.substr(first, last - first + 1);
  size_t sep = trimmed.find_last_of("/\\");
  return sep == std::string_view::npos ? trimmed : trimmed.substr(sep + 1);
}

std::string chain_text(const std::vector<std::string>& mod_paths) {
  std::string out;
  for (size_t i = 0; i < mod_paths.size(); ++i) {
    if (i > 0) out += " \u2192 ";
    out += mod_path_last_name(mod_paths[i]);
  }
  return out;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

}  // namespace content
