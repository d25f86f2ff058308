// The search for the game's install folder: candidates in a fixed order (Wine prefixes, registry, program
// folders of every drive, data/game), kept when they hold Mods/bf1942/init.con, each folder once.
#include "content/discovery.h"

#include "base/platform.h"
#include "base/files.h"
#include "content/path_compare.h"
#include "content/platform.h"
#include "content/registry_query.h"

namespace discovery {

namespace {

// A variable that is set but empty counts as unset; otherwise an empty WINEPREFIX would become an
// empty path and the search would run relative to the working folder.
bool set_and_not_empty(const std::optional<std::string>& value) { return value && !value->empty(); }

void append_program_files(std::vector<std::filesystem::path>& out, const std::filesystem::path& root) {
  for (std::string_view relative : PROGRAM_FILES) out.push_back(root / relative);
}

// The equality of the filter: "." components never count here.
bool same_candidate(const std::filesystem::path& a, const std::filesystem::path& b) {
  return content::path_components(a, false) == content::path_components(b, false);
}

}  // namespace

// The drive roots are asked for once, while the host is being built, and live inside the
// drive_root closure. Every letter is checked against that one list, so a drive that appears later
// is not seen by this host.
DiscoveryHost process_host() {
  return DiscoveryHost{
      .env = base::process_env(),
      .reg_query = [](std::string_view key) { return content::platform::reg_query(key, REGISTRY_VALUE); },
      .drive_root = [roots = content::platform::drive_roots()](char letter) -> std::optional<std::filesystem::path> {
        const std::string root{letter, ':', '/'};
        // The wanted root is split by the same function as the known roots, so both drive parts
        // have the same form when compared. For 'D' the root is "D:/" and its first component is
        // what a known root must start with.
        const std::string drive = content::path_components(root).front();
        for (const auto& known : roots) {
          std::vector<std::string> parts = content::path_components(known);
          if (!parts.empty() && parts.front() == drive) return std::filesystem::path(root);
        }
        return std::nullopt;
      },
#ifdef _WIN32
      .search_wine = false,
#else
      .search_wine = true,
#endif
  };
}

std::vector<std::filesystem::path> wine_prefixes(const DiscoveryHost& host) {
  std::vector<std::filesystem::path> out;
  // HOME and WINEPREFIX are read on every system, so the lookups are the same; only the use differs.
  std::optional<std::string> prefix = host.env ? host.env("WINEPREFIX") : std::nullopt;
  std::optional<std::string> home = host.env ? host.env("HOME") : std::nullopt;
  if (!host.search_wine) return out;
  if (set_and_not_empty(prefix)) out.push_back(base::path_from_utf8(*prefix));
  if (set_and_not_empty(home)) {
    std::filesystem::path wine = base::path_from_utf8(*home) / ".wine";
    bool listed = false;
    // WINEPREFIX may already name the default prefix: with HOME=/home/u and
    // WINEPREFIX=/home/u/./.wine the two compare equal, and the prefix is searched once, in the
    // place WINEPREFIX gave it.
    for (const auto& p : out) listed = listed || same_candidate(p, wine);
    if (!listed) out.push_back(std::move(wine));
  }
  return out;
}

// A host without a drive_root function gives an empty list. Letters A and B are never asked for.
std::vector<std::filesystem::path> program_files(const DiscoveryHost& host) {
  std::vector<std::filesystem::path> out;
  if (!host.drive_root) return out;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    if (std::optional<std::filesystem::path> root = host.drive_root(letter)) append_program_files(out, *root);
  }
  return out;
}

std::vector<std::filesystem::path> candidates(const DiscoveryHost& host) {
  std::vector<std::filesystem::path> out;
  for (const std::filesystem::path& prefix : wine_prefixes(host)) {
    // A system.reg is a few megabytes at most; read_file refuses what is not a plain file.
    if (base::IoResult<base::Bytes> bytes = base::read_file(prefix / "system.reg")) {
      std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      if (std::optional<std::string> value = system_reg_value(text)) out.push_back(wine_value_folder(prefix, *value));
    }
    append_program_files(out, prefix / "drive_c");
  }
  if (host.reg_query) {
    for (std::string_view base_key : REGISTRY_BASES) {
      std::optional<std::string> output = host.reg_query(std::string(base_key) + std::string(REGISTRY_KEY_TAIL));
      if (!output) continue;
      if (std::optional<std::string> value = reg_output_value(*output)) {
        out.push_back(base::path_from_utf8(*value));
        // The first key that yields a value ends the search, so at most one folder comes from
        // here. A query that ran but printed no usable value falls through to the next key.
        break;
      }
    }
  }
  for (std::filesystem::path& p : program_files(host)) out.push_back(std::move(p));
  out.emplace_back(LOCAL_GAME);
  return out;
}

bool is_install(const std::filesystem::path& folder) {
  std::optional<std::filesystem::path> mods = con::find_child_nocase(folder, "Mods");
  // Each lookup starts from the path the previous one returned, so differing letter case is
  // handled at every level, and a missing level ends the check before its empty result is
  // dereferenced.
  if (!mods) return false;
  std::optional<std::filesystem::path> base_mod = con::find_child_nocase(*mods, "bf1942");
  return base_mod && con::find_child_nocase(*base_mod, "init.con");
}

std::vector<std::filesystem::path> find_install(const DiscoveryHost& host) {
  std::vector<std::filesystem::path> found;
  for (std::filesystem::path& candidate : candidates(host)) {
    bool listed = false;
    // The comparison comes before is_install, so a repeat of a kept folder costs no further file
    // lookups. The earliest candidate's spelling is the one returned.
    for (const auto& kept : found) listed = listed || same_candidate(kept, candidate);
    if (!listed && is_install(candidate)) found.push_back(std::move(candidate));
  }
  return found;
}

std::vector<std::filesystem::path> find_install() { return find_install(process_host()); }

std::optional<std::filesystem::path> choose_install(const std::optional<std::filesystem::path>& configured,
                                                    const std::vector<std::filesystem::path>& found) {
  // A valid configured folder wins however many were found, and need not be among them. If it is
  // no longer an install, one found folder replaces it, while none or two give no answer rather
  // than a guess.
  if (configured && !configured->empty() && is_install(*configured)) return *configured;
  if (found.size() == 1) return found.front();
  return std::nullopt;
}

}  // namespace discovery
