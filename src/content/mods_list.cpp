// Building the listing of mods and packs. Each listed mod's init.con runs once, alone (what it would run or
// include is not loaded); its failures leave the row's init empty and are not reported.
#include "content/mods.h"

#include <set>
#include <system_error>
#include <unordered_set>

#include "base/unicode.h"
#include "content/order.h"
#include "content/path_compare.h"

namespace mods {


// Turns the configuration and the folders on disk into rows for mods and packs. list() drives the
// pass: search_order() settles which folders to look in, collect() gathers the mods found there
// through in_folder() and describe(), and pack_row() adds a row per configured pack. One listing
// cache is handed through these steps. missing() works afterwards on the finished listing alone.
// Scan errors shorten or empty a result instead of being returned.
std::vector<std::filesystem::path> search_order(const config::Config& config, con::ListingCache* cache) {
  std::vector<std::filesystem::path> order = config.mods_dirs;
  // Same folder is equal components: a set of them keeps the test one look-up per pack.
  std::set<std::vector<std::string>> listed;
  for (const auto& dir : order) listed.insert(content::path_components(dir));
  // Walking backwards puts later packs first: with packs A and B both on, B's Mods folder is added
  // before A's.
  for (auto pack = config.packs.rbegin(); pack != config.packs.rend(); ++pack) {
    if (!pack->on) continue;
    std::optional<std::filesystem::path> mods = con::resolve_path_nocase(pack->folder, "Mods", cache);
    if (!mods) continue;
    // A pack's Mods folder that is also a configured folder keeps its earlier place, because the
    // insert then reports false.
    if (listed.insert(content::path_components(*mods)).second) order.push_back(std::move(*mods));
  }
  return order;
}

Listing list(const config::Config& config, const std::filesystem::path& install) {
  con::ListingCache cache;
  Listing listing;
  listing.mods = collect(install, search_order(config, &cache), &cache);
  // Packs that are off get a row too, although search_order() passes over their mods.
  for (const auto& pack : config.packs) listing.packs.push_back(packs::pack_row(pack, &cache));
  return listing;
}

std::vector<ModFound> in_folder(const std::filesystem::path& folder) {
  std::vector<ModFound> out;
  if (folder.empty()) return out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return out;
  // An error while stepping ends the scan but keeps the mods found so far.
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!con::find_child_nocase(it->path(), "init.con")) continue;
    out.push_back(ModFound{.name = content::path_text(it->path().filename()), .folder = it->path()});
  }
  // Directory iteration has no specified order, so the sort is what gives the rows a repeatable
  // order.
  packs::sort_by_name(out, [](const ModFound& m) -> std::string_view { return m.name; });
  return out;
}

std::vector<ModRow> collect(const std::filesystem::path& install, const std::vector<std::filesystem::path>& order,
                            con::ListingCache* cache) {
  std::vector<ModRow> rows;
  std::unordered_set<std::string> taken;  // ASCII lower-cased names
  // The first place wins: once "Foo" is taken, a "foo" met later, in the same folder or another,
  // adds no row.
  auto take = [&](const ModFound& mod, bool from_mods_dir) {
    if (!taken.insert(base::ascii_lower(mod.name)).second) return;
    rows.push_back(describe(mod, from_mods_dir, install, order, cache));
  };
  if (std::optional<std::filesystem::path> mods = con::resolve_path_nocase(install, "Mods", cache)) {
    // The install's own mods are all listed, even two whose names differ only in letter case.
    for (const auto& mod : in_folder(*mods)) {
      // The insert's result is ignored here, but the name must still be recorded so that the
      // folders in `order` cannot list it again.
      taken.insert(base::ascii_lower(mod.name));
      rows.push_back(describe(mod, false, install, order, cache));
    }
  }
  for (const auto& dir : order) {
    for (const auto& mod : in_folder(dir)) take(mod, true);
  }
  return rows;
}

ModRow describe(const ModFound& mod, bool from_mods_dir, const std::filesystem::path& install,
                const std::vector<std::filesystem::path>& order, con::ListingCache* cache) {
  ModRow row{.name = mod.name, .folder = mod.folder, .entry = catalog::by_folder(mod.name),
             .from_mods_dir = from_mods_dir};
  // On failure init stays empty, so the loop below finds no paths and the row reports none
  // missing.
  if (con::ModResult<con::ModInit> init = con::run_mod_init(mod.folder)) row.init = std::move(*init);
  for (const std::string& path : row.init.mod_paths) {
    // Paths are looked up in the install and the same search order as the listing, so a mod found
    // only in a pack that is off counts as missing.
    if (!con::resolve_mod_dir(install, order, path, cache)) row.missing_paths.push_back(path);
  }
  return row;
}

// The pointers returned refer to the catalog's own entries, not to the listing, and entries are
// matched by id.
std::vector<const catalog::Entry*> missing(const Listing& listing) {
  std::vector<const catalog::Entry*> out;
  for (const catalog::Entry& entry : catalog::entries()) {
    if (entry.internal) continue;
    bool present = false;
    if (entry.kind == "pack") {
      for (const auto& pack : listing.packs) {
        // Only the folder's existence matters, not `on`, so a pack that is switched off is not
        // reported as missing.
        present = present || (pack.present && pack.entry != nullptr && pack.entry->id == entry.id);
      }
    } else {
      for (const auto& mod : listing.mods) present = present || (mod.entry != nullptr && mod.entry->id == entry.id);
    }
    if (!present) out.push_back(&entry);
  }
  return out;
}

}  // namespace mods

namespace packs {

// The folder names are gathered without looking for an init.con, so this list can hold folders
// that in_folder() would leave out.
mods::PackRow pack_row(const config::PackRef& pack, con::ListingCache* cache) {
  mods::PackRow row{.name = pack.name, .folder = pack.folder, .on = pack.on, .entry = catalog::pack_for(pack.folder),
                    .present = content::is_folder(pack.folder)};
  std::optional<std::filesystem::path> mods = con::resolve_path_nocase(pack.folder, "Mods", cache);
  // A pack without a Mods folder still gets its row, with its entry and presence filled in and no
  // mods.
  if (!mods) return row;
  std::error_code ec;
  std::filesystem::directory_iterator it(*mods, ec);
  if (ec) return row;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // A separate error code keeps a failed type check apart from a scan error: that one entry is
    // skipped and the scan goes on.
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && !kind_ec) row.mods.push_back(content::path_text(it->path().filename()));
  }
  sort_by_name(row.mods, [](const std::string& name) -> std::string_view { return name; });
  return row;
}

}  // namespace packs
