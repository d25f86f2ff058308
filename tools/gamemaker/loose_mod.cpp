// The loose mod: the demo game's base mod unpacked, with more object families and a mesh and a texture for each
// geometry its object scripts name. Paths keep the letter case the writers gave them; files that the mount would
// hide behind another copy of their path are left out, so the mod shows what the demo game shows.
#include "gamemaker/loose_mod.h"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_set>

#include "base/unicode.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/mesh_writer.h"
#include "gamemaker/server_settings.h"
#include "gamemaker/vfs_demo.h"
#include "vfs/paths.h"

namespace gamemaker {

namespace {

// The path a loose file is found at: loose files kept under Archives/ are seen without that folder.
std::string mount_key(std::string_view name) {
  if (name.starts_with("Archives/") || name.starts_with("archives/")) name.remove_prefix(9);
  return vfs::normalize_path(name);
}

int32_t patch_of(const ArchiveLayout& archive) {
  std::string_view path = archive.path;
  const size_t slash = path.find_last_of("/\\");
  return vfs::parse_archive_name(slash == std::string_view::npos ? path : path.substr(slash + 1)).patch;
}

// The geometry files that the scripts name ("GeometryTemplate.file Demo\Wall"), as written.
std::vector<std::string> geometry_files(const std::vector<RfaFile>& files) {
  constexpr std::string_view COMMAND = "geometrytemplate.file ";
  std::vector<std::string> out;
  for (const RfaFile& file : files) {
    if (!base::ascii_iends_with(file.name, ".con")) continue;
    const std::string_view text(reinterpret_cast<const char*>(file.data.data()), file.data.size());
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(at, end - at);
      at = end + 1;
      if (!base::ascii_istarts_with(line, COMMAND)) continue;
      line.remove_prefix(COMMAND.size());
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
      if (!line.empty()) out.emplace_back(line);
    }
  }
  return out;
}

base::Bytes box_mesh_bytes(float half_m) {
  const base::Vec3f lo{-half_m, 0, -half_m}, hi{half_m, 2 * half_m, half_m};
  sm::StandardMesh mesh{.version = 10, .bounds_min = lo, .bounds_max = hi, .collision = {box_mesh(lo, hi)}};
  mesh.lods.push_back(box_lod(lo, hi, "Texture\\Box"));
  return sm_bytes(mesh);
}

}  // namespace

std::vector<RfaFile> unpacked(const ModLayout& mod) {
  // Patch archives first (the highest number first), then the loose files, then the other archives.
  std::vector<const ArchiveLayout*> patches, plain;
  for (const ArchiveLayout& archive : mod.archives) (patch_of(archive) >= 0 ? patches : plain).push_back(&archive);
  std::stable_sort(patches.begin(), patches.end(),
                   [](const ArchiveLayout* a, const ArchiveLayout* b) { return patch_of(*a) > patch_of(*b); });
  std::vector<RfaFile> out;
  std::unordered_set<std::string> taken;
  auto add = [&](const RfaFile& file) {
    if (taken.insert(mount_key(file.name)).second) out.push_back(file);
  };
  for (const ArchiveLayout* archive : patches) std::for_each(archive->files.begin(), archive->files.end(), add);
  std::for_each(mod.loose.begin(), mod.loose.end(), add);
  for (const ArchiveLayout* archive : plain) std::for_each(archive->files.begin(), archive->files.end(), add);
  return out;
}

base::IoResult<uint64_t> write_loose_mod(const std::filesystem::path& root, const ObjectScriptCounts& counts) {
  ModLayout mod{.loose = unpacked(demo_base_mod(counts)), .archives = {}};
  file_in(mod.loose, "init.con") = text_file("init.con", fmt::format("rem *** {0}: every file loose ***\r\n"
                                                                    "game.addModPath Mods/{0}/\r\n"
                                                                    "game.setCustomGameName {0}\r\n",
                                                                    LOOSE_MOD));
  // A mesh for every geometry that is not there yet, and a texture beside it.
  std::unordered_set<std::string> present;
  for (const RfaFile& file : mod.loose) present.insert(mount_key(file.name));
  const base::Bytes texture = tiny_dds();
  uint32_t made = 0;
  for (std::string geometry : geometry_files(mod.loose)) {
    std::replace(geometry.begin(), geometry.end(), '\\', '/');
    const std::string mesh = fmt::format("standardmesh/{}.sm", geometry);
    if (!present.insert(mount_key(mesh)).second) continue;
    mod.loose.push_back(RfaFile{.name = mesh, .data = box_mesh_bytes(0.5f + static_cast<float>(made++ % 8))});
    const std::string dds = fmt::format("texture/{}.dds", geometry);
    if (present.insert(mount_key(dds)).second) mod.loose.push_back(RfaFile{.name = dds, .data = texture});
  }
  if (auto written = write_mod(mod_folder(root, LOOSE_MOD), mod); !written) return tl::unexpected(written.error());
  if (auto settings = write_server_settings(root, LOOSE_MOD, DEMO_SERVER_SETTINGS); !settings) {
    return tl::unexpected(settings.error());
  }
  return mod.loose.size() + 1;
}

}  // namespace gamemaker
