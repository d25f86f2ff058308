// The scan of the content folders at every start. It only appends and removes: a pack already listed keeps its
// name, place and on flag, so a pack turned off stays off, and a second start with nothing new changes nothing.
#include "content/packs.h"

#include <algorithm>
#include <set>

#include "base/platform.h"
#include "base/unicode.h"
#include "content/path_compare.h"

namespace packs {

PackScan discover(config::Config& config, const std::vector<std::filesystem::path>& content_dirs) {
  PackScan scan;

  // Gone packs: only those in a content folder; a pack added by hand stays whatever became of its folder.
  std::erase_if(config.packs, [&](const config::PackRef& pack) {
    if (!in_content_folder(pack.folder, content_dirs) || content::is_folder(pack.folder)) return false;
    scan.packs_gone.push_back(pack.name);
    return true;
  });

  // Only the install's listing is kept for the pass: every pack is looked up in its Mods folder. Each pack's
  // own folder is listed once anyway.
  con::ListingCache install_listings;
  std::vector<FolderKind> answers;
  for (const auto& dir : content_dirs) {
    for (const auto& sub : subfolders(dir)) {
      if (std::optional<FolderKind> kind = classify(sub, config.install, &install_listings)) {
        answers.push_back(std::move(*kind));
      }
    }
  }
  // Same folder is equal components; the sets keep each test one look-up however many packs there are.
  std::set<std::vector<std::string>> pack_folders;
  for (const auto& pack : config.packs) pack_folders.insert(content::path_components(pack.folder));
  std::set<std::vector<std::string>> mods_dirs;
  for (const auto& dir : config.mods_dirs) mods_dirs.insert(content::path_components(dir));

  // A folder that content.cfg cannot hold is reported and left alone, never written.
  auto keep_writable = [&](const std::filesystem::path& folder) {
    std::optional<std::string_view> reason = config::unkeepable(base::utf8_from_path(folder));
    if (!reason) return true;
    bool reported = false;
    for (const auto& s : scan.skipped) reported = reported || content::same_path(s.folder, folder);
    if (!reported) scan.skipped.push_back(Skipped{.folder = folder, .reason = std::string(*reason)});
    return false;
  };

  struct NewPack {
    PackKey key;
    std::filesystem::path folder;
  };
  std::vector<NewPack> new_packs;
  for (const auto& answer : answers) {
    if (answer.kind != Kind::Pack) continue;
    std::vector<std::string> components = content::path_components(answer.folder);
    if (pack_folders.contains(components) || !keep_writable(answer.folder)) continue;
    pack_folders.insert(std::move(components));
    new_packs.push_back(NewPack{.key = sort_key(answer.folder), .folder = answer.folder});
  }
  std::stable_sort(new_packs.begin(), new_packs.end(),
                   [](const NewPack& a, const NewPack& b) { return pack_before(a.key, b.key); });
  std::unordered_set<std::string> names;
  for (const auto& pack : config.packs) names.insert(base::ascii_lower(pack.name));
  for (auto& pack : new_packs) {
    std::string name = unique_name(names, default_name(pack.folder));
    names.insert(base::ascii_lower(name));
    scan.packs_found.push_back(name);
    config.packs.push_back(config::PackRef{.name = std::move(name), .folder = std::move(pack.folder), .on = true});
  }

  for (const auto& answer : answers) {
    std::filesystem::path folder;
    if (answer.kind == Kind::Pack) continue;
    if (answer.kind == Kind::Mod) {
      if (!answer.folder.has_parent_path()) continue;
      folder = answer.folder.parent_path();
    } else {
      folder = answer.folder;
    }
    std::vector<std::string> components = content::path_components(folder);
    if (mods_dirs.contains(components) || !keep_writable(folder)) continue;
    mods_dirs.insert(std::move(components));
    config.mods_dirs.push_back(folder);
    scan.mods_found.push_back(std::move(folder));
  }
  return scan;
}

}  // namespace packs
