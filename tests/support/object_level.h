// A Level for the object builders' tests: templates from script lines, and a mod folder of loose files (meshes,
// skeletons) mounted as its file system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/files.h"
#include "gamemaker/mesh_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"
#include "support/script_registry.h"
#include "vfs/vfs.h"

namespace sim::testing {

// A standard mesh whose one collision mesh is the box from `min` to `max`, its bounds the same box.
inline base::Bytes box_mesh_file(base::Vec3f min, base::Vec3f max) {
  sm::StandardMesh mesh;
  mesh.bounds_min = min;
  mesh.bounds_max = max;
  mesh.collision.push_back(gamemaker::box_mesh(min, max, 3));
  mesh.lods.push_back(gamemaker::box_lod(min, max, "box"));
  return gamemaker::sm_bytes(mesh);
}

// A mesh with bounds but no collision mesh.
inline base::Bytes render_only_mesh_file(base::Vec3f min, base::Vec3f max) {
  sm::StandardMesh mesh;
  mesh.bounds_min = min;
  mesh.bounds_max = max;
  mesh.lods.push_back(gamemaker::box_lod(min, max, "box"));
  return gamemaker::sm_bytes(mesh);
}

class ObjectLevel {
 public:
  ObjectLevel(std::string_view script, std::vector<std::pair<std::string, base::Bytes>> files = {})
      : level_(std::make_unique<Level>()) {
    for (const auto& [path, bytes] : files) {
      std::filesystem::path full = folder_.path() / path;
      std::filesystem::create_directories(full.parent_path());
      EXPECT_TRUE(base::write_file_atomic(full, bytes)) << path;
    }
    EXPECT_TRUE(vfs::mount(level_->vfs, folder_.path(), {}));
    level_->registry = registry_from(script);
  }

  const Level& level() const { return *level_; }
  Level& mutable_level() { return *level_; }

 private:
  gamemaker::TempFolder folder_;
  std::unique_ptr<Level> level_;
};

}  // namespace sim::testing
