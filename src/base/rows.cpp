// Stopping the program on misuse.
#include "base/rows.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace base {

// Both ways of stopping end in `fail`, which writes one line to standard error, flushes it and
// aborts, so neither returns.
void fail(std::string_view message) {
  std::fputs(fmt::format("corvalisk: {}\n", message).c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

void fail_row(std::string_view table, uint64_t row, uint64_t size) {
  fail(fmt::format("row {} of {} is past the end ({} rows)", row, table, size));
}

}  // namespace base
