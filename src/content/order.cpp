// Comparisons of the content manager's orders. std::string compares through char_traits<char>, which orders
// bytes as unsigned values, so a name starting with a non-ASCII letter comes after every ASCII one.
#include "content/order.h"

#include "base/unicode.h"
#include "content/path_compare.h"

namespace packs {

bool pack_before(const PackKey& a, const PackKey& b) {
  if (a.catalog_position != b.catalog_position) {
    if (!a.catalog_position) return false;
    if (!b.catalog_position) return true;
    return *a.catalog_position < *b.catalog_position;
  }
  return a.lower_path < b.lower_path;
}

bool name_before(std::string_view a, std::string_view b) { return base::to_lower(a) < base::to_lower(b); }

void sort_folder_list(std::vector<std::filesystem::path>& folders) {
  std::vector<std::pair<std::string, std::filesystem::path>> keyed;
  keyed.reserve(folders.size());
  for (auto& folder : folders) keyed.emplace_back(base::to_lower(content::path_text(folder)), std::move(folder));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  folders.clear();
  for (auto& [key, folder] : keyed) folders.push_back(std::move(folder));
}

}  // namespace packs
