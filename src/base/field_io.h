// The option and list walks shared by every form whose records list their fields once over a sizer, a writer and a
// sticky reader (the datagrams' fixed-width form, the snapshots' variable-width one). Each form keeps its own widths:
// its Io says how a presence tag and a count are sized, written or read; the walk over the value or the elements,
// the check of a count against the bytes left and the cap on what a reader reserves up front live here, once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace base::field_io {

// The exact size of `record` under `fields`, as the form's `Sizer` counts it.
template <class Sizer, class T, class Fields>
size_t size_of(const T& record, Fields fields) {
  Sizer sizer;
  fields(sizer, record);
  return sizer.size();
}

// The option and list of a Sizer or a Writer. `Io` derives from Emit<Io> and has `put_tag(bool present)` and
// `put_count(uint64_t n)`, which size or write the form's tag byte and element count. What is written may also be
// a view of a record kept elsewhere: an option may be a pointer (null for absent), a list any sized range, and a
// list's elements pointers to the records they stand for.
template <class Io>
class Emit {
 public:
  // An option: its tag, then the value when there is one.
  template <class T, class Fields>
  void option(std::string_view, const std::optional<T>& value, Fields fields) {
    Io& io = static_cast<Io&>(*this);
    io.put_tag(value.has_value());
    if (value) fields(io, *value);
  }
  template <class T, class Fields>
  void option(std::string_view, const T* value, Fields fields) {
    Io& io = static_cast<Io&>(*this);
    io.put_tag(value != nullptr);
    if (value) fields(io, *value);
  }
  // A list: its count, then each element.
  template <class List, class Fields>
  void list(std::string_view, const List& items, Fields fields) {
    Io& io = static_cast<Io&>(*this);
    io.put_count(std::size(items));
    for (const auto& item : items) {
      if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(item)>>) {
        fields(io, *item);
      } else {
        fields(io, item);
      }
    }
  }
};

// The option and list of a sticky Reader. `Io` derives from Read<Io, Sizer> and has `error()` (the first failure,
// if any), `tag(field, bool& present)` (a tag byte of 0 or 1, nothing else), `count(field, min_item_bytes,
// uint64_t& n)` (a count, refused when n elements of min_item_bytes each could not follow) and
// `MAX_RESERVE_BYTES`, what one list may reserve before its elements are read, however many it declares.
template <class Io, class Sizer>
class Read {
 public:
  template <class T, class Fields>
  void option(std::string_view field, std::optional<T>& value, Fields fields) {
    Io& io = static_cast<Io&>(*this);
    bool present = false;
    io.tag(field, present);
    if (io.error() || !present) return;
    fields(io, value.emplace());
  }
  // A list: its count, refused at once when that many default elements (a form's smallest encoding of one) could
  // not follow, then each element, stopping at the first failure.
  template <class T, class Fields>
  void list(std::string_view field, std::vector<T>& items, Fields fields) {
    Io& io = static_cast<Io&>(*this);
    uint64_t n = 0;
    io.count(field, size_of<Sizer>(T{}, fields), n);
    if (io.error()) return;
    items.clear();
    items.reserve(static_cast<size_t>(std::min<uint64_t>(n, Io::MAX_RESERVE_BYTES / sizeof(T))));
    for (uint64_t i = 0; i < n && !io.error(); ++i) fields(io, items.emplace_back());
  }
};

}  // namespace base::field_io
