// Install discovery: the game's install folder looked for in Wine prefixes, in the registry entry that the
// game's installer writes, in the usual program folders of every drive and in "data/game". Nothing here prints
// or fails: a step that cannot run adds no candidate. What the operating system answers comes through a
// DiscoveryHost, so tests hand in canned registry outputs and drives.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "con-game/mod_dirs.h"

namespace discovery {

// The game's folder below a drive root or a Wine prefix's drive_c, in the order they are tried.
inline constexpr std::array<std::string_view, 4> PROGRAM_FILES = {
    "Program Files (x86)/EA GAMES/Battlefield 1942",
    "Program Files/EA GAMES/Battlefield 1942",
    "Program Files (x86)/Origin Games/Battlefield 1942",
    "Program Files/Origin Games/Battlefield 1942",
};

// The registry keys that may hold the game's folder, the 32-bit view first; value GAMEDIR.
inline constexpr std::array<std::string_view, 2> REGISTRY_BASES = {"HKLM\\Software\\Wow6432Node", "HKLM\\Software"};
inline constexpr std::string_view REGISTRY_KEY_TAIL = "\\EA GAMES\\Battlefield 1942";
inline constexpr std::string_view REGISTRY_VALUE = "GAMEDIR";

// The last candidate, relative to the working folder.
inline constexpr std::string_view LOCAL_GAME = "data/game";

// What discovery asks of the operating system.
struct DiscoveryHost {
  base::EnvLookup env{};  // HOME and WINEPREFIX
  // The standard output of `reg query <key> /v GAMEDIR`, or none when the program could not be run.
  std::function<std::optional<std::string>(std::string_view key)> reg_query{};
  // The root of drive `letter` ('C' to 'Z'; "C:/" on the system's own host) when that drive exists, else none.
  // Tests hand in folders of their own, so that nothing lands in the system's real program folders.
  std::function<std::optional<std::filesystem::path>(char letter)> drive_root{};
  bool search_wine = true;  // false on Windows: no Wine prefix is searched there
};

// The host of this process: the process environment and the platform layer's registry query and drives.
DiscoveryHost process_host();

// The Wine prefixes to search, in order: WINEPREFIX, then HOME/.wine, each when set and not empty, once.
std::vector<std::filesystem::path> wine_prefixes(const DiscoveryHost& host);

// The GAMEDIR value of the game's section in a Wine "system.reg", as written (backslashes still doubled).
std::optional<std::string> system_reg_value(std::string_view bytes);

// The candidate a Wine value gives: the drive part dropped, "\\" turned into "/", placed under drive_c.
std::filesystem::path wine_value_folder(const std::filesystem::path& prefix, std::string_view value);

// The folder in the output of `reg query ... /v GAMEDIR`, as printed.
std::optional<std::string> reg_output_value(std::string_view bytes);

// The four program folders of each existing drive from C: to Z:, drive-major.
std::vector<std::filesystem::path> program_files(const DiscoveryHost& host);

// Every candidate in search order, before the filter (duplicates and non-installs included).
std::vector<std::filesystem::path> candidates(const DiscoveryHost& host);

// The folder holds Mods/bf1942/init.con, each part in any ASCII letter case.
bool is_install(const std::filesystem::path& folder);

// The install folders found, in candidate order, each once.
std::vector<std::filesystem::path> find_install(const DiscoveryHost& host);
std::vector<std::filesystem::path> find_install();

// The configured install folder (a configuration's `install`) when it still is an install; else the one
// folder found when exactly one was; else none.
std::optional<std::filesystem::path> choose_install(const std::optional<std::filesystem::path>& configured,
                                                    const std::vector<std::filesystem::path>& found);

}  // namespace discovery
