// Text helpers of the printed reports: padding counted in characters (code points), so non-ASCII names line
// up; control characters from mod files replaced before they reach a terminal; the chain of a mod's paths.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The number of characters (code points) of a UTF-8 text; an ill-formed part counts as one.
size_t char_count(std::string_view text);

// The text followed by spaces up to `width` characters; a longer text is kept whole.
std::string pad_right(std::string_view text, size_t width);

// The text with every control character (U+0000 to U+001F, U+007F to U+009F) replaced by U+FFFD, so that a
// mod's init.con cannot move the cursor, clear the screen or break a line of the report.
std::string printable(std::string_view text);

// The last name of a mod path: separators removed from both ends, then the part after the last one.
std::string_view mod_path_last_name(std::string_view mod_path);

// The names of a mod's chain joined with " → ".
std::string chain_text(const std::vector<std::string>& mod_paths);

// The items joined with `separator`.
std::string join(const std::vector<std::string>& items, std::string_view separator);

}  // namespace content
