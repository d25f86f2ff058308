// Row access into tables. A row number past the end is a misuse of the program, never outside input (that is
// checked where it enters): it stops the program with a message naming the table.
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// Prints "corvalisk: {message}" to standard error and stops the program.
[[noreturn]] void fail(std::string_view message);

[[noreturn]] void fail_row(std::string_view table, uint64_t row, uint64_t size);

template <class Table>
auto& row(Table& table, uint64_t r, std::string_view name) {
  if (r >= table.size()) fail_row(name, r, table.size());
  return table[static_cast<size_t>(r)];
}

}  // namespace base
