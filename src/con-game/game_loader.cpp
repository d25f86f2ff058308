// The start-up sequence of a level load. All scripts share one interpreter, so constants, active templates and
// muted namespaces carry over from one script to the next; the order below is what decides which definitions
// survive. The interpreter over TemplateRegistry is instantiated here and nowhere else.
#include "con-game/game_loader.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/unicode.h"
#include "con-lang/interpreter.h"
#include "vfs/paths.h"

// Turns a mounted file system, or another script loader, plus a level and a mode text into a
// filled registry and a list of diagnostics. The file system overload wraps the mount in a source,
// gathers its object scripts and hands both to the loader overload, which does the work. There the
// game's own scripts run first, then the level's init, the object scripts, and last the level's
// mode and static object scripts. Without a level, only the game's own, animation and object
// scripts run.
template class con::Interpreter<con::TemplateRegistry>;

namespace con {

std::optional<std::vector<uint8_t>> VfsSource::load(std::string_view path) {
  base::IoResult<base::Bytes> bytes = vfs::read(vfs_, path);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::vector<std::string> select_object_scripts(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& path : paths) {
    std::string normal = vfs::normalize_path(path);
    // The path is tested in its normalised form, and that form is what is kept, so the later sort
    // and duplicate removal compare like with like.
    if (normal.starts_with("objects/") && normal.find(".con") != std::string::npos) out.push_back(std::move(normal));
  }
  return out;
}

std::vector<std::string> collect_object_scripts(const vfs::Vfs& vfs) { return select_object_scripts(vfs::paths(vfs)); }

LoadedGame load_game(const vfs::Vfs& vfs, std::optional<std::string_view> level, std::string_view mode) {
  VfsSource source(vfs);
  return load_game(source, collect_object_scripts(vfs), level, mode);
}

LoadedGame load_game(SourceLoader& loader, std::vector<std::string> object_scripts,
                     std::optional<std::string_view> level, std::string_view mode, Limits limits) {
  Interpreter<TemplateRegistry> interpreter(TemplateRegistry{.mode_name = std::string(name(parse_game_mode(mode)))},
                                            loader, limits);
  interpreter.run_file_if_present("bf1942/game/materialmanagersettings.con");
  interpreter.run_file("bf1942/game/init.con");
  // This has to stay ahead of the level and object scripts: run any later, it would also drop the
  // templates they create.
  interpreter.handler().clear_object_templates();

  const std::string level_dir = level ? fmt::format("bf1942/levels/{}", *level) : std::string();
  if (level) interpreter.run_file(level_dir + "/init.con");
  interpreter.run_file_if_present("animations/animationstates.con");

  // Sorting makes the run order independent of the order the paths came in, and std::unique drops
  // only neighbouring duplicates, so it needs the sorted list.
  std::sort(object_scripts.begin(), object_scripts.end());
  object_scripts.erase(std::unique(object_scripts.begin(), object_scripts.end()), object_scripts.end());
  for (const std::string& script : object_scripts) interpreter.run_file(script);

  if (level) {
    // The script's file name comes from the lower-cased text itself, not from the parsed mode:
    // "CTF" looks for ctf.con in the level folder, then for gametypes/ctf.con.
    const std::string mode_text = base::to_lower(mode);
    const std::string mode_script = fmt::format("{}/{}.con", level_dir, mode_text);
    if (!interpreter.run_file_if_present(mode_script, {"host"})) {
      interpreter.run_file(fmt::format("{}/gametypes/{}.con", level_dir, mode_text), {"host"});
    }
    interpreter.run_file(level_dir + "/staticobjects.con");
    interpreter.run_file_if_present(fmt::format("{}/singleplayer/{}.con", level_dir, mode_text == "conquest" ? "bots" : "skirmish"));
  }

  // The interpreter ends with this function, so the registry and the diagnostics are moved out of
  // it here.
  return LoadedGame{.registry = std::move(interpreter.handler()), .diagnostics = interpreter.take_diagnostics()};
}

}  // namespace con
