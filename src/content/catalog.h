// The catalog: what the content manager knows can be installed (the base game, its expansions, community mods,
// graphics packs), read once from the built-in "catalog.json" text into entries that never change or move while
// the process runs. An entry's position is part of its meaning: the first match wins and packs sort by it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace catalog {

struct Entry {
  std::string id;                     // unique; what other entries' needs name
  std::string name;                   // display name
  std::string kind;                   // "base", "expansion", "mod", "pack"; only "pack" is tested
  std::optional<std::string> folder;  // folder name under a mods folder, matched without regard to ASCII case
  std::vector<std::string> versions;  // versions the catalog knows, matched without regard to ASCII case
  std::vector<std::string> markers;   // packs: relative paths that must all exist inside a pack folder
  std::vector<std::string> needs;     // ids of entries this one needs
  std::vector<std::string> links;     // web addresses of download pages
  std::string license;
  std::string note;                   // empty: none
  bool internal = false;              // kept out of the missing list and count

  bool operator==(const Entry&) const = default;
};

// Reads a catalog text by the reading rules: an array of objects, unknown keys skipped, a repeated or missing
// required key an error, folder a string or null, every other field only its own type.
tl::expected<std::vector<Entry>, std::string> load(std::string_view text);

// The built-in text, as compiled in.
std::string_view builtin_text();

// The built-in entries, parsed on first use; a broken built-in text stops the program with a message that begins
// with "catalog.json".
const std::vector<Entry>& entries();

// The first entry whose folder equals `folder_name` without regard to ASCII case.
const Entry* by_folder(std::string_view folder_name);
const Entry* by_folder(const std::vector<Entry>& list, std::string_view folder_name);

// The first entry of kind "pack" with markers, all of which resolve inside `folder` without regard to case.
const Entry* pack_for(const std::filesystem::path& folder);
const Entry* pack_for(const std::vector<Entry>& list, const std::filesystem::path& folder);

}  // namespace catalog
