// Rows and tables. A row is a 64-bit position in one table, and its type names that table, so a row of one table
// handed where a row of another is wanted does not compile. A row number past the end is a misuse of the program,
// never outside input (that is checked where it enters): it stops the program with a message naming the table.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// Prints "corvalisk: {message}" to standard error and stops the program.
[[noreturn]] void fail(std::string_view message);

[[noreturn]] void fail_row(std::string_view table, uint64_t row, uint64_t size);

// A checked position in a plain list that is no table of rows (an archive's entries).
template <class List>
auto& row(List& list, uint64_t r, std::string_view name) {
  if (r >= list.size()) fail_row(name, r, list.size());
  return list[static_cast<size_t>(r)];
}

// A row of the table that `Tag` names; the tag gives the table's name for messages:
// `struct PlayerTag { static constexpr std::string_view table = "players"; };`
template <class Tag>
struct Row {
  uint64_t value = 0;

  constexpr Row() = default;
  constexpr explicit Row(uint64_t v) : value(v) {}

  friend constexpr bool operator==(Row, Row) = default;
  friend constexpr auto operator<=>(Row, Row) = default;
};

// A table of records addressed by their rows. Rows are appended, never removed; `clear` empties the whole table
// (a round restart). Reading a row past the end stops the program with the table's name.
template <class T, class Tag>
class Table {
 public:
  using RowType = Row<Tag>;

  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  bool contains(RowType r) const { return r.value < rows_.size(); }

  T& operator[](RowType r) {
    if (!contains(r)) fail_row(Tag::table, r.value, rows_.size());
    return rows_[static_cast<size_t>(r.value)];
  }
  const T& operator[](RowType r) const {
    if (!contains(r)) fail_row(Tag::table, r.value, rows_.size());
    return rows_[static_cast<size_t>(r.value)];
  }

  // Appends a record and returns its row.
  RowType push_back(T value) {
    rows_.push_back(std::move(value));
    return RowType(rows_.size() - 1);
  }
  // The row the next push_back will give.
  RowType next_row() const { return RowType(rows_.size()); }
  void clear() { rows_.clear(); }
  // Room for n records, so that a table that grows to n during the game does not allocate as it grows.
  void reserve(size_t n) { rows_.reserve(n); }
  size_t capacity() const { return rows_.capacity(); }

  // Walks the records in row order.
  auto begin() { return rows_.begin(); }
  auto end() { return rows_.end(); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  std::vector<T> rows_;
};

}  // namespace base
