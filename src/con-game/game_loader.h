// The game start-up loader: which scripts run for a mod, a level and a game mode, in their fixed order, through
// one interpreter whose handler is a fresh TemplateRegistry. Object templates are removed once, right after the
// game's own init script, so every object template the level keeps comes from a later script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "con-game/game_mode.h"
#include "con-game/templates.h"
#include "con-lang/diagnostic.h"
#include "con-lang/interpreter_core.h"
#include "con-lang/source_loader.h"
#include "vfs/vfs.h"

namespace con {

// Reads scripts from the mounted file system; any read error, a missing file among them, answers none.
class VfsSource final : public SourceLoader {
 public:
  explicit VfsSource(const vfs::Vfs& vfs) : vfs_(vfs) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override;

 private:
  const vfs::Vfs& vfs_;
};

// What the start-up scripts left: the filled registry and the scripts' problems.
struct LoadedGame {
  TemplateRegistry registry{};
  std::vector<Diagnostic> diagnostics{};
};

// The normalised paths among `paths` that begin with "objects/" and hold ".con" anywhere, in the given order.
std::vector<std::string> select_object_scripts(const std::vector<std::string>& paths);

// The object scripts of the mounted file system (select_object_scripts over vfs::paths).
std::vector<std::string> collect_object_scripts(const vfs::Vfs& vfs);

// Runs the start-up scripts for `level` (when given) and the game mode text `mode` ("conquest", "ctf" …). Never
// fails: missing scripts and script problems become diagnostics.
LoadedGame load_game(const vfs::Vfs& vfs, std::optional<std::string_view> level, std::string_view mode);

// The same sequence over any loader, with the object scripts given (sorted and made unique here). All the
// scripts share one interpreter and so one budget (`limits`; tests pass smaller ones).
LoadedGame load_game(SourceLoader& loader, std::vector<std::string> object_scripts,
                     std::optional<std::string_view> level, std::string_view mode, Limits limits = {});

}  // namespace con
