// The two readers of outside text in install discovery: a Wine prefix's "system.reg" and the output of the
// Windows `reg` program. Both take any bytes (invalid UTF-8 becomes U+FFFD) and answer a value or none; a
// value is only ever a candidate that is_install checks on the disk before it is used.
#include "content/discovery.h"

#include <span>

#include "base/platform.h"
#include "base/unicode.h"
#include "base/white_space.h"

namespace discovery {

namespace {

std::string decode(std::string_view bytes) {
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Lines split at line feeds; a carriage return right before a line feed goes with it.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The end of the section header of both the plain and the Wow6432Node key; the file doubles each backslash.
constexpr std::string_view SECTION_TAIL = "ea games\\\\battlefield 1942]";
constexpr std::string_view VALUE_HEAD = "\"GAMEDIR\"=\"";

}  // namespace

std::optional<std::string> system_reg_value(std::string_view bytes) {
  const std::string text = decode(bytes);
  const std::vector<std::string_view> lines = lines_of(text);
  size_t i = 0;
  while (i < lines.size() && base::ascii_lower(lines[i]).find(SECTION_TAIL) == std::string::npos) ++i;
  for (++i; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.starts_with('[')) return std::nullopt;
    if (line.size() > VALUE_HEAD.size() && line.starts_with(VALUE_HEAD) && line.ends_with('"')) {
      return std::string(line.substr(VALUE_HEAD.size(), line.size() - VALUE_HEAD.size() - 1));
    }
  }
  return std::nullopt;
}

std::filesystem::path wine_value_folder(const std::filesystem::path& prefix, std::string_view value) {
  // Every value lands under drive_c, whatever drive it names.
  size_t drive = value.find(":\\\\");
  if (drive != std::string_view::npos) value.remove_prefix(drive + 3);
  std::string relative;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') {
      relative.push_back('/');
      ++i;
    } else {
      relative.push_back(value[i]);
    }
  }
  // A value that starts with a separator stays inside drive_c instead of replacing the whole path.
  size_t first = relative.find_first_not_of('/');
  relative.erase(0, first == std::string::npos ? relative.size() : first);
  // One path made from the text as a whole: joined part by part, a part such as "a:" would be taken for a drive on
  // Windows and replace everything before it.
  return prefix / base::path_from_utf8("drive_c/" + relative);
}

std::optional<std::string> reg_output_value(std::string_view bytes) {
  const std::string text = decode(bytes);
  for (std::string_view line : lines_of(text)) {
    size_t lead = 0;
    while (lead < line.size()) {
      size_t pos = lead;
      if (!base::is_white_space(base::next_utf8(line, pos))) break;
      lead = pos;
    }
    if (!base::ascii_istarts_with(line.substr(lead), REGISTRY_VALUE)) continue;
    size_t kind = line.find("REG_SZ");
    if (kind == std::string_view::npos) return std::nullopt;
    std::string_view value = base::trim_white_space(line.substr(kind + 6));
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace discovery
