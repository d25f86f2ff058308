// The status report: config file, install, content folders, mods folders, mods with their chains and catalog
// names, packs in precedence order, the effective graphics and the count of missing catalog entries.
#include "content/status.h"

#include <fmt/format.h>

#include <system_error>

#include "base/unicode.h"
#include "content/graphics.h"
#include "content/output.h"
#include "content/path_compare.h"
#include "content/report_text.h"

namespace content {

namespace {

std::string shown(const std::filesystem::path& path) { return printable(path_text(path)); }

bool contains(const std::vector<std::string>& list, std::string_view item) {
  for (const auto& x : list) {
    if (x == item) return true;
  }
  return false;
}

// A row without a catalog entry is "unknown". With an entry, the bare name needs a version that
// matches a listed one, ASCII case ignored; an unlisted version and a row with no version at all
// both get the suffix.
std::string label(const mods::ModRow& row) {
  if (row.entry == nullptr) return "unknown";
  const std::optional<std::string>& version = row.init.custom_game_version;
  if (version) {
    for (const auto& known : row.entry->versions) {
      if (base::ascii_iequals(known, *version)) return row.entry->name;
    }
  }
  return fmt::format("{} (version not in the catalog)", row.entry->name);
}

}  // namespace

// A mod counts even when some of its paths are missing, while a pack must be both on and present.
// Duplicate ids are kept, which is harmless to mod_line because it only tests membership.
std::vector<std::string> present_ids(const mods::Listing& listing) {
  std::vector<std::string> ids;
  for (const auto& mod : listing.mods) {
    if (mod.entry != nullptr) ids.push_back(mod.entry->id);
  }
  for (const auto& pack : listing.packs) {
    if (pack.on && pack.present && pack.entry != nullptr) ids.push_back(pack.entry->id);
  }
  return ids;
}

// `present` must cover the whole listing, not just the rows printed so far, or a need met by a
// later mod or by a pack would be reported as unmet.
std::string mod_line(const mods::ModRow& row, const std::vector<std::string>& present) {
  std::vector<std::string> notes;
  if (!row.missing_paths.empty()) notes.push_back("MISSING " + printable(join(row.missing_paths, ", ")));
  if (row.entry != nullptr) {
    for (const auto& id : row.entry->needs) {
      if (!contains(present, id)) notes.push_back("needs " + id);
    }
  }
  // Made printable before padding, so that the width is counted on the text that is really
  // printed.
  const std::string version = row.init.custom_game_version ? printable(*row.init.custom_game_version) : "?";
  // The widths are minimums: a chain of 40 characters is kept whole and pushes the label 4 columns
  // to the right.
  return fmt::format("  {} {} {} {}{}{}\n", pad_right(printable(row.name), 14), pad_right(version, 7),
                     pad_right(printable(chain_text(row.init.mod_paths)), 36), label(row),
                     row.from_mods_dir ? "  [mods_dir]" : "", notes.empty() ? "" : "  ! " + join(notes, "; "));
}

std::string pack_line(const mods::PackRow& row) {
  std::vector<std::string> mods;
  for (const auto& name : row.mods) mods.push_back(printable(name));
  // "on " carries a trailing space to match the width of "off", which keeps the pack names
  // aligned.
  return fmt::format("  [{}] {} {} {}  {}{}\n", row.on ? "on " : "off", pad_right(printable(row.name), 12),
                     row.entry != nullptr ? row.entry->name : "unknown",
                     mods.empty() ? "" : "(over " + join(mods, ", ") + ")", shown(row.folder),
                     row.present ? "" : "  (NOT THERE)");
}

std::string status_text(const config::Config& config, const std::filesystem::path& config_path,
                        const std::vector<std::filesystem::path>& content_dirs) {
  std::string out;
  std::error_code ec;
  // The error_code overload reports failure through `ec` instead of throwing, so a config path
  // whose status cannot be read still gets a report, marked "(none yet)" like an absent file.
  const std::filesystem::file_status st = std::filesystem::status(config_path, ec);
  const bool there = !ec && st.type() != std::filesystem::file_type::not_found;
  out += fmt::format("config: {}{}\n", shown(config_path), there ? "" : " (none yet)");
  // Everything below depends on the install folder, so without one the report ends after this
  // hint.
  if (!config.install) {
    out += "install: none (corvalisk-content install <dir>)\n";
    return out;
  }
  const std::filesystem::path& install = *config.install;
  out += fmt::format("install: {}\n", shown(install));
  for (const auto& dir : content_dirs) {
    out += fmt::format("content folder: {}  (packs and mods dropped here are found on their own)\n", shown(dir));
  }
  for (const auto& dir : config.mods_dirs) {
    out += fmt::format("mods_dir: {}{}\n", shown(dir), is_folder(dir) ? "" : "  (NOT THERE)");
  }
  // One listing feeds the mods, the packs, the present ids and the missing count, so the sections
  // of a report agree with each other.
  const mods::Listing listing = mods::list(config, install);
  const std::vector<std::string> present = present_ids(listing);
  out += "\nmods:\n";
  for (const auto& row : listing.mods) out += mod_line(row, present);
  out += "\npacks (the later over the earlier):\n";
  if (listing.packs.empty()) out += "  none\n";
  // Rows are printed in the listing's own order, which the heading above presents as precedence;
  // sorting them here would make that heading untrue.
  for (const auto& row : listing.packs) out += pack_line(row);
  out += fmt::format("\ngraphics: {}\n", graphics::describe(graphics::effective(config.edition, config.graphics)));
  const size_t missing = mods::missing(listing).size();
  if (missing != 0) out += fmt::format("{} more in the catalog: corvalisk-content missing\n", missing);
  return out;
}

}  // namespace content
