// Text helpers of the printed reports: padding counted in characters (code points), so non-ASCII names line
// up; the chain of a mod's paths. Control characters are replaced where lines are printed (output.h).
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

// The last name of a mod path: separators removed from both ends, then the part after the last one.
std::string_view mod_path_last_name(std::string_view mod_path);

// The names of a mod's chain joined with " → ".
std::string chain_text(const std::vector<std::string>& mod_paths);

// The items joined with `separator`.
std::string join(const std::vector<std::string>& items, std::string_view separator);

}  // namespace content
