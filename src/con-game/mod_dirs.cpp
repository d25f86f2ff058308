// Mod folder discovery over a file system that may tell cases apart while the game's data names its folders
// in any case. Every lookup lists the folder again unless a ListingCache is handed in; a folder that cannot be
// listed counts as not found.
#include "con-game/mod_dirs.h"

#include <system_error>

#include "base/platform.h"
#include "base/unicode.h"

namespace con {

namespace {

// The parts of a relative path, split at '/' and '\', without empty parts.
std::vector<std::string_view> path_parts(std::string_view relative) {
  // The parts are views into `relative`, so its text must outlive them.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs one step past the last character so that the end closes the last part like a
  // separator does. "Mods//a/" gives "Mods" and "a": the second slash finds i equal to start and
  // adds nothing.
  for (size_t i = 0; i <= relative.size(); ++i) {
    if (i == relative.size() || relative[i] == '/' || relative[i] == '\\') {
      if (i > start) parts.push_back(relative.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<std::filesystem::path> env_list(const base::EnvLookup& env, const char* name) {
  std::vector<std::filesystem::path> out;
  std::optional<std::string> value = env(name);
  // An unset variable gives the same empty list as one set to an empty text.
  if (!value) return out;
  for (std::string& entry : split_path_list(*value)) out.push_back(base::path_from_utf8(entry));
  return out;
}

}  // namespace

std::vector<std::string> split_path_list(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::string entry;
  bool quoted = false;
  // The text "a;b";c; with the quotes around a;b gives three entries: a;b, then c, then an empty
  // one. A quote that is never closed makes the rest of the text one entry.
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      out.push_back(std::move(entry));
      // A moved-from string has no promised content, so it is emptied before the next entry grows
      // in it.
      entry.clear();
    } else {
      entry.push_back(c);
    }
  }
  // The last entry has no separator after it and is added here, even when empty.
  out.push_back(std::move(entry));
  return out;
}

std::vector<std::filesystem::path> hd_dir(const base::EnvLookup& env) { return env_list(env, "CORVALISK_HD"); }

std::vector<std::filesystem::path> mods_dirs(const base::EnvLookup& env) {
  std::vector<std::filesystem::path> out = env_list(env, "CORVALISK_MODS_DIRS");
  std::vector<std::filesystem::path> packs = hd_dir(env);
  // Walking backwards puts a later pack's Mods folder ahead of an earlier one's, and
  // resolve_mod_dir takes the first folder that matches.
  for (auto pack = packs.rbegin(); pack != packs.rend(); ++pack) {
    std::optional<std::filesystem::path> mods = resolve_path_nocase(*pack, "Mods");
    if (!mods) continue;
    bool listed = false;
    // Paths are compared as written, without asking the disk, so one folder spelled in two ways is
    // listed twice.
    for (const auto& present : out) listed = listed || present == *mods;
    if (!listed) out.push_back(std::move(*mods));
  }
  return out;
}

namespace {

// The name's bytes as the system keeps them (UTF-8 from Windows' UTF-16), read leniently.
std::string entry_name(const std::filesystem::path& entry) {
  // The text serves only for comparing names. The look-ups answer with the entry's own path, so a
  // name that is not valid UTF-8 still leads to the right file.
  const std::string raw = base::utf8_from_path(entry.filename());
  return base::utf8_lossy(std::span(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

}  // namespace

std::optional<std::filesystem::path> ListingCache::find(const std::filesystem::path& folder, std::string_view name) {
  // A new folder starts with no listing, and that stays if opening it fails. The failure is thus
  // remembered too, and later look-ups do not try the disk again.
  auto [at, added] = folders_.try_emplace(base::utf8_from_path(folder));
  if (added) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (!ec) {
      std::unordered_map<std::string, std::filesystem::path> names;
      // An error part-way ends the listing, and the names read up to then are kept as the folder's
      // listing.
      for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        names.try_emplace(base::ascii_lower(entry_name(it->path())), it->path());  // the first in listing order stays
      }
      at->second = std::move(names);
    }
  }
  if (!at->second) return std::nullopt;
  auto found = at->second->find(base::ascii_lower(name));
  if (found == at->second->end()) return std::nullopt;
  return found->second;
}

std::optional<std::filesystem::path> find_child_nocase(const std::filesystem::path& folder, std::string_view name,
                                                       ListingCache* cache) {
  // An empty entry of a path list stands for no folder, not for the working directory.
  if (folder.empty()) return std::nullopt;
  // The empty-folder test stands before this, so the cache never gets an empty path from here.
  if (cache != nullptr) return cache->find(folder, name);
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (base::ascii_iequals(entry_name(it->path()), name)) return it->path();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> resolve_path_nocase(const std::filesystem::path& base, std::string_view relative,
                                                         ListingCache* cache) {
  // Needed although find_child_nocase makes the same test: with no parts the loop below does not
  // run, and the empty base would be returned as found.
  if (base.empty()) return std::nullopt;
  std::filesystem::path current = base;
  for (std::string_view part : path_parts(relative)) {
    std::optional<std::filesystem::path> child = find_child_nocase(current, part, cache);
    if (!child) return std::nullopt;
    // The path grows by the spelling found on disk: "mods/ABC" below a game folder holding
    // Mods/abc ends in Mods/abc. A part that is a plain file cannot be listed, so any part after
    // it gives none.
    current = std::move(*child);
  }
  return current;
}

std::optional<std::filesystem::path> resolve_mod_dir(const std::filesystem::path& game_dir,
                                                     const std::vector<std::filesystem::path>& mods_folders,
                                                     std::string_view relative, ListingCache* cache) {
  // A match below the game folder wins over every further mods folder.
  if (auto found = resolve_path_nocase(game_dir, relative, cache)) return found;
  size_t start = relative.find_first_not_of("/\\");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = relative.substr(start);
  size_t sep = rest.find_first_of("/\\");
  std::string_view first = rest.substr(0, sep);
  if (first.size() != 4 || !base::ascii_iequals(first, "mods")) return std::nullopt;
  // For "/Mods/abc/x" the first part is "Mods" and the rest "abc/x", which is looked up below each
  // folder. For "Mods" alone the rest is empty, so the first folder with a non-empty path is
  // returned itself, without a look at the disk.
  rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
  for (const auto& mods : mods_folders) {
    if (auto found = resolve_path_nocase(mods, rest, cache)) return found;
  }
  return std::nullopt;
}

}  // namespace con
