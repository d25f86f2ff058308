// Unicode white space (the White_Space property: tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) and the trimming and splitting built on it.
// The texts are UTF-8; results are views into the text passed in.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace base {

bool is_white_space(char32_t cp);

// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);

// Splits at the first white-space character, which belongs to neither side: (text before it, text after it).
// Without white space the whole text is the first part and the second is empty.
std::pair<std::string_view, std::string_view> split_at_first_white_space(std::string_view text);

// The words of the text: the non-empty runs between white-space characters, in order.
std::vector<std::string_view> white_space_words(std::string_view text);

}  // namespace base
