// Unicode white space over UTF-8 text. The scan decodes forward only; an ill-formed byte reads as U+FFFD, which
// is not white space, so the helpers never split a sequence.
#include "base/white_space.h"

#include "base/unicode.h"

namespace base {

// Trims and splits text at white space, giving views into the caller's text, which must outlive
// them. Each helper notes the position before next_utf8 advances it, so the character just tested
// spans from the old position to the new one and cuts fall between characters.
bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_white_space(std::string_view text) {
  // `begin` at text.size() means no other character seen yet; blank or empty text leaves it there
  // and gives an empty view.
  size_t begin = text.size(), end = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t at = pos;
    if (!is_white_space(next_utf8(text, pos))) {
      if (begin == text.size()) begin = at;
      end = pos;
    }
  }
  if (begin >= end) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

std::pair<std::string_view, std::string_view> split_at_first_white_space(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    size_t at = pos;
    // Only the one white character is dropped: "a  b" gives "a" and " b".
    if (is_white_space(next_utf8(text, pos))) return {text.substr(0, at), text.substr(pos)};
  }
  return {text, text.substr(text.size())};
}

std::vector<std::string_view> white_space_words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t word_begin = 0;
  bool in_word = false;
  for (size_t pos = 0; pos < text.size();) {
    size_t at = pos;
    bool white = is_white_space(next_utf8(text, pos));
    // A run of white space ends a word once, so no empty words appear.
    if (white && in_word) words.push_back(text.substr(word_begin, at - word_begin));
    if (!white && !in_word) word_begin = at;
    in_word = !white;
  }
  if (in_word) words.push_back(text.substr(word_begin));
  return words;
}

}  // namespace base
