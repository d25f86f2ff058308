// Building the listing of mods and packs. Each listed mod's init.con runs once, alone (what it would run or
// include is not loaded); its failures leave the row's init empty and are not reported.
#include "content/mods.h"

#include <system_error>

#include "base/unicode.h"
#include "content/order.h"
#include "content/path_compare.h"

namespace mods {


std::vector<std::filesystem::path> search_order(const config::Config& config) {
  std::vector<std::filesystem::path> order = config.mods_dirs;
  for (auto pack = config.packs.rbegin(); pack != config.packs.rend(); ++pack) {
    if (!pack->on) continue;
    std::optional<std::filesystem::path> mods = con::resolve_path_nocase(pack->folder, "Mods");
    if (!mods) continue;
    bool listed = false;
    for (const auto& dir : order) listed = listed || content::same_path(dir, *mods);
    if (!listed) order.push_back(std::move(*mods));
  }
  return order;
}

Listing list(const config::Config& config, const std::filesystem::path& install) {
  Listing listing;
  listing.mods = collect(install, search_order(config));
  for (const auto& pack : config.packs) listing.packs.push_back(packs::pack_row(pack));
  return listing;
}

std::vector<ModFound> in_folder(const std::filesystem::path& folder) {
  std::vector<ModFound> out;
  if (folder.empty()) return out;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return out;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!con::find_child_nocase(it->path(), "init.con")) continue;
    out.push_back(ModFound{.name = content::path_text(it->path().filename()), .folder = it->path()});
  }
  packs::sort_by_name(out, [](const ModFound& m) -> std::string_view { return m.name; });
  return out;
}

std::vector<ModRow> collect(const std::filesystem::path& install, const std::vector<std::filesystem::path>& order) {
  std::vector<ModRow> rows;
  std::vector<std::string> taken;
  auto take = [&](const ModFound& mod, bool from_mods_dir) {
    for (const auto& name : taken) {
      if (base::ascii_iequals(name, mod.name)) return;
    }
    taken.push_back(mod.name);
    rows.push_back(describe(mod, from_mods_dir, install, order));
  };
  if (std::optional<std::filesystem::path> mods = con::resolve_path_nocase(install, "Mods")) {
    // The install's own mods are all listed, even two whose names differ only in letter case.
    for (const auto& mod : in_folder(*mods)) {
      taken.push_back(mod.name);
      rows.push_back(describe(mod, false, install, order));
    }
  }
  for (const auto& dir : order) {
    for (const auto& mod : in_folder(dir)) take(mod, true);
  }
  return rows;
}

ModRow describe(const ModFound& mod, bool from_mods_dir, const std::filesystem::path& install,
                const std::vector<std::filesystem::path>& order) {
  ModRow row{.name = mod.name, .folder = mod.folder, .entry = catalog::by_folder(mod.name),
             .from_mods_dir = from_mods_dir};
  if (con::ModResult<con::ModInit> init = con::run_mod_init(mod.folder)) row.init = std::move(*init);
  for (const std::string& path : row.init.mod_paths) {
    if (!con::resolve_mod_dir(install, order, path)) row.missing_paths.push_back(path);
  }
  return row;
}

std::vector<const catalog::Entry*> missing(const Listing& listing) {
  std::vector<const catalog::Entry*> out;
  for (const catalog::Entry& entry : catalog::entries()) {
    if (entry.internal) continue;
    bool present = false;
    if (entry.kind == "pack") {
      for (const auto& pack : listing.packs) {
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

mods::PackRow pack_row(const config::PackRef& pack) {
  mods::PackRow row{.name = pack.name, .folder = pack.folder, .on = pack.on, .entry = catalog::pack_for(pack.folder),
                    .present = content::is_folder(pack.folder)};
  std::optional<std::filesystem::path> mods = con::resolve_path_nocase(pack.folder, "Mods");
  if (!mods) return row;
  std::error_code ec;
  std::filesystem::directory_iterator it(*mods, ec);
  if (ec) return row;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code kind_ec;
    if (it->is_directory(kind_ec) && !kind_ec) row.mods.push_back(content::path_text(it->path().filename()));
  }
  sort_by_name(row.mods, [](const std::string& name) -> std::string_view { return name; });
  return row;
}

}  // namespace packs
