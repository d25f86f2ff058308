// The worker of "add": a folder is registered as what it is, a pack, a mod's mods folder or a folder of mods.
// It changes the configuration in memory only; the dispatcher saves it once.
#include "content/next_layer.h"

#include <fmt/format.h>

#include "base/platform.h"
#include "content/packs.h"
#include "content/path_compare.h"

namespace content {

namespace {

tl::unexpected<std::string> fail(std::string message) { return tl::unexpected(std::move(message)); }

// A folder content.cfg cannot keep as it is (config::unkeepable) is refused rather than written into lines that
// would read back as something else.
std::optional<std::string> unkeepable(const std::filesystem::path& folder) {
  const std::string text = base::utf8_from_path(folder);
  if (auto reason = config::unkeepable(text)) return config::refused_word(text, *reason);
  return std::nullopt;
}

bool listed_mods_dir(const config::Config& config, const std::filesystem::path& folder) {
  for (const auto& dir : config.mods_dirs) {
    if (same_path(dir, folder)) return true;
  }
  return false;
}

std::optional<size_t> pack_with_folder(const config::Config& config, const std::filesystem::path& folder) {
  for (size_t i = 0; i < config.packs.size(); ++i) {
    if (same_path(config.packs[i].folder, folder)) return i;
  }
  return std::nullopt;
}

std::string pack_message(std::string_view name, const std::filesystem::path& folder) {
  return fmt::format("pack {}: {}", name, path_text(folder));
}

tl::expected<std::string, std::string> add_mods_dir(config::Config& config, const std::filesystem::path& folder) {
  if (auto refused = unkeepable(folder)) return fail(*refused);
  if (!listed_mods_dir(config, folder)) config.mods_dirs.push_back(folder);
  return fmt::format("mods_dir: {}", path_text(folder));
}

}  // namespace

tl::expected<std::string, std::string> add_folder(config::Config& config, const std::filesystem::path& folder) {
  std::optional<packs::FolderKind> kind = packs::classify(folder, config.install);
  if (!kind) {
    // A folder of no kind of its own is a mods folder when one of its subfolders is a mod.
    for (const auto& sub : packs::subfolders(folder)) {
      std::optional<packs::FolderKind> sub_kind = packs::classify(sub, config.install);
      if (sub_kind && sub_kind->kind == packs::Kind::Mod) return add_mods_dir(config, folder);
    }
    return fail(fmt::format("{}: neither a pack (Mods/ inside) nor a mod (init.con) nor a folder of mods",
                            path_text(folder)));
  }
  switch (kind->kind) {
    case packs::Kind::Pack: {
      // Already registered: its name, with the folder as this command found it.
      if (std::optional<size_t> known = pack_with_folder(config, kind->folder)) {
        return pack_message(config.packs[*known].name, kind->folder);
      }
      if (auto refused = unkeepable(kind->folder)) return fail(*refused);
      config.packs.push_back(config::PackRef{.name = packs::unique_name(config, packs::default_name(kind->folder)),
                                             .folder = kind->folder,
                                             .on = true});
      return pack_message(config.packs.back().name, kind->folder);
    }
    case packs::Kind::FolderOfMods:
      return add_mods_dir(config, kind->folder);
    case packs::Kind::Mod:
      if (!kind->folder.has_parent_path() || kind->folder.parent_path() == kind->folder) {
        return fail("a mod with no folder above");
      }
      return add_mods_dir(config, kind->folder.parent_path());
  }
  return fail("unknown kind of folder");
}

}  // namespace content
