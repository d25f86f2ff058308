// The orders users see: packs by catalog position then lower-cased path, mods and pack contents by lower-cased
// name, folder listings by lower-cased path. Lower-casing is full Unicode; the lower-cased texts compare byte
// by byte in UTF-8, a prefix first. Every sort is stable, so equal keys keep the order they came in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packs {

// The key of a pack folder: the position of the catalog entry recognised in it (none after every position),
// then its lower-cased path text.
struct PackKey {
  std::optional<size_t> catalog_position{};
  std::string lower_path{};
};

// Pack order: a recognised pack first, by catalog position; then by lower-cased path text.
bool pack_before(const PackKey& a, const PackKey& b);

// Name order of mods and of the folders in a pack's Mods folder.
bool name_before(std::string_view a, std::string_view b);

// Sorts paths by their lower-cased path text, stably (folder-list order).
void sort_folder_list(std::vector<std::filesystem::path>& folders);

// Sorts records by the lower-cased text that `name_of` gives, stably (name order).
template <class T, class NameOf>
void sort_by_name(std::vector<T>& items, NameOf name_of) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return name_before(name_of(a), name_of(b)); });
}

// A pack moved one place towards the front (up) or the back (down) of the list; the first pack does not go up
// and the last does not go down. Returns whether the list changed.
template <class T>
bool move_up(std::vector<T>& list, size_t index) {
  if (index == 0 || index >= list.size()) return false;
  std::swap(list[index - 1], list[index]);
  return true;
}
template <class T>
bool move_down(std::vector<T>& list, size_t index) {
  if (index + 1 >= list.size()) return false;
  std::swap(list[index], list[index + 1]);
  return true;
}

}  // namespace packs
