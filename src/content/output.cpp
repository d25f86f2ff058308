// Printing lines with control characters replaced. Line feeds are added here, never taken from the text.
#include "content/output.h"

#include <cstdio>

#include "base/unicode.h"

namespace content {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = base::next_utf8(text, pos);
    bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    base::append_utf8(out, control ? base::REPLACEMENT_CHAR : cp);
  }
  return out;
}

namespace {
void put_line(std::FILE* to, std::string_view text) {
  std::string line = printable(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), to);
}
}  // namespace

void print_line(std::string_view text) { put_line(stdout, text); }

void print_error_line(std::string_view text) {
  std::fflush(stdout);
  put_line(stderr, text);
}

}  // namespace content
