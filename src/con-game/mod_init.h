// The mod init chain: a mod's init.con names, with game.addModPath, the mod folders that together make the game;
// open_mod finds the mod, runs its init.con and mounts each named folder, in the named order, into one Vfs.
// Problems inside init.con never fail the chain; the failures are the texts of ModError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "base/error.h"
#include "con-game/mod_dirs.h"
#include "con-lang/command.h"
#include "con-lang/interpreter_core.h"
#include "con-lang/source_loader.h"
#include "vfs/vfs.h"

namespace con {

// Distinct mod paths one chain may name. Real mods name two to four; an init.con that runs itself, or one of
// hostile length, would otherwise hand the mod loader hundreds of thousands of paths to resolve one by one.
inline constexpr size_t MAX_MOD_PATHS = 64;
// The script budget of one mod's init chain. Real init.con files are a few hundred bytes that name their mod
// paths and run nothing else; a MiB leaves far more than two orders of magnitude of room.
inline constexpr uint64_t MOD_INIT_BUDGET_BYTES = uint64_t{1} << 20;

// The command handler of the init chain: game.addModPath and the custom game texts; every command is Done.
struct ModInitHandler {
  std::vector<std::string> mod_paths{};  // the game.addModPath values, in the order first named, each text once
  uint64_t mod_paths_cut = 0;            // distinct values past MAX_MOD_PATHS, left out
  std::optional<std::string> custom_game_name{};
  std::optional<std::string> custom_game_version{};
  std::optional<std::string> custom_game_url{};
  std::optional<std::string> custom_game_info{};

  HandlerResult handle(Command command);
};

// What run_mod_init answers: the handler's fields after the run.
using ModInit = ModInitHandler;

// A SourceLoader that knows one script: the mod's init.con, as read from the disk, at the path "init.con".
class InitConSource final : public SourceLoader {
 public:
  explicit InitConSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override;

 private:
  std::vector<uint8_t> bytes_;
};

enum class ModErrorKind : uint8_t { NoMod, NoInitCon, InitConUnreadable, ModPathNotFound, MountFailed };

std::string_view name(ModErrorKind kind);

using ModError = base::Error<ModErrorKind>;

template <class T>
using ModResult = tl::expected<T, ModError>;

// A mod opened for a level load: the chain's mod paths as written, and the Vfs of the mounted folders.
struct OpenMod {
  std::vector<std::string> mod_paths{};
  vfs::Vfs vfs{};
};

// Runs the init.con of `mod_folder` (found without regard to ASCII case) and answers what it set.
ModResult<ModInit> run_mod_init(const std::filesystem::path& mod_folder);

// Finds the mod "Mods/<mod_name>" under the game folder or the further mods folders, runs its init.con and
// mounts each mod path it names (each text once, at most MAX_MOD_PATHS of them) into one Vfs, with that path's overlay folders from the CORVALISK_HD packs.
// A folder that the chain names more than once is mounted once, at its first place.
ModResult<OpenMod> open_mod(const std::filesystem::path& game_dir, std::string_view mod_name,
                            const base::EnvLookup& env = base::process_env());

}  // namespace con
