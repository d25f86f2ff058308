// content.cfg: the content manager's one persistent file (install folder, extra mods folders, graphics packs
// and their order, graphics edition and settings), which the game client reads too. The line format is a
// contract with the client; the file is always written whole through a new file renamed over the old one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "con-game/mod_dirs.h"
#include "content/graphics.h"
#include "content/platform.h"

namespace config {

struct PackRef {
  std::string name;                // unique within a Config without regard to ASCII case
  std::filesystem::path folder;    // holds a "Mods" folder
  bool on = true;

  bool operator==(const PackRef&) const = default;
};

struct Config {
  graphics::GraphicsSettings graphics;
  std::vector<std::filesystem::path> mods_dirs;  // file order; repeats stay
  std::vector<PackRef> packs;                    // precedence order: the later over the earlier
  std::optional<std::filesystem::path> install;
  graphics::Edition edition = graphics::Edition::Original;

  bool operator==(const Config&) const = default;
};

inline constexpr std::string_view HEADER = "# corvalisk: content";

// $XDG_CONFIG_HOME, else $APPDATA, else $HOME/.config, joined with "corvalisk"; none when all three are unset.
std::optional<std::filesystem::path> dir(const base::EnvLookup& env = base::process_env());

// $CORVALISK_CONTENT when set and valid UTF-8 (the file itself), else dir()/content.cfg.
std::optional<std::filesystem::path> path(const base::EnvLookup& env = base::process_env());

// Reads the text of content.cfg; never fails: lines it cannot use are skipped.
Config read(std::string_view text);

// The whole text of content.cfg.
std::string write(const Config& config);

// Why `text` cannot stand in a name or folder of content.cfg and read back as itself, or none when it can: a
// line break or "|" (which separates the pieces of a pack line), bytes that are not UTF-8 (the reader refuses
// the whole file then), white space at either end (the reader trims it). The reason reads after "with".
std::optional<std::string_view> unkeepable(std::string_view text);
inline bool writable_text(std::string_view text) { return !unkeepable(text); }

// The message for a name or folder given on the command line that content.cfg cannot keep.
std::string refused_word(std::string_view word, std::string_view reason);

inline constexpr size_t MAX_BACKUPS = 1000;  // content.cfg.bak, then .bak.2 ... up to this many

// How a load went.
enum class FileState : uint8_t {
  Read,        // the file was read and decoded
  Missing,     // there is no file
  Unreadable,  // something is there but could not be read, or is not UTF-8 text
};

struct Loaded {
  Config config;            // the file's configuration, or the default one
  FileState state = FileState::Missing;
  std::string reason;       // for Unreadable: why
};

Loaded load_file(const std::filesystem::path& path);

// The file's configuration, or none when it is missing, unreadable or not UTF-8.
std::optional<Config> load(const std::filesystem::path& path);

// Creates the parent folders and replaces the file whole. Errors read "{folder}: {os error}" or
// "{file}: {os error}". A configuration whose names or folders cannot be written (see writable_text) is refused
// rather than written into lines it would break.
tl::expected<void, std::string> save(const Config& config, const std::filesystem::path& path,
                                     const content::platform::BeforeRename& before_rename = {});

// Keeps a file that could not be read as "<path>.bak" (or "<path>.bak.2", ".bak.3", ... when earlier backups are
// there: none is ever replaced), so that saving over it loses nothing; gives the backup's path. Only a regular
// file is moved aside (a link is followed to the file it names): anything else at the path is refused and stays.
tl::expected<std::filesystem::path, std::string> keep_backup(const std::filesystem::path& path);

}  // namespace config
