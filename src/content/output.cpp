// Printing lines with control characters replaced. Line feeds are added here, never taken from the text.
#include "content/output.h"

#include <cerrno>
#include <cstdio>

#include "base/error.h"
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

int stdout_error = 0;  // the first error of a write to standard output; 0 while all went well

void put_line(std::FILE* to, std::string_view text) {
  std::string line = printable(text);
  line += '\n';
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), to) != line.size() && to == stdout && stdout_error == 0) {
    stdout_error = errno != 0 ? errno : EIO;
  }
}

}  // namespace

tl::expected<void, std::string> finish_output() {
  errno = 0;
  if (std::fflush(stdout) != 0 && stdout_error == 0) stdout_error = errno != 0 ? errno : EIO;
  if (stdout_error == 0 && std::ferror(stdout)) stdout_error = EIO;
  if (stdout_error != 0) return tl::unexpected(base::os_error(stdout_error).text());
  return {};
}

void print_line(std::string_view text) { put_line(stdout, text); }

void print_error_line(std::string_view text) {
  std::fflush(stdout);
  put_line(stderr, text);
}

}  // namespace content
