// A small Level for obstacle tests: templates from script lines, standard meshes as loose files of a scratch
// mod folder, and a terrain whose heights the test sets (flat at 0 m over 0 to 512 m unless changed).
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "gamemaker/mesh_writer.h"
#include "gamemaker/temp_folder.h"
#include "sim/level.h"
#include "support/script_registry.h"
#include "vfs/vfs.h"

namespace sim::testing {

class ObstacleLevel {
 public:
  // Writes the mesh of `file` ("demo/box" becomes standardmesh/demo/box.sm).
  void mesh(std::string_view file, const sm::StandardMesh& mesh, uint32_t unmarked_sections = 0) {
    raw(file, gamemaker::sm_bytes(mesh, unmarked_sections));
  }
  void raw(std::string_view file, const std::vector<uint8_t>& bytes) {
    auto path = folder_.path() / "standardmesh" / (std::string(file) + ".sm");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Any other file of the mod folder, at its path relative to the folder.
  void raw_file(std::string_view path_text, const std::vector<uint8_t>& bytes) {
    auto path = folder_.path() / std::string(path_text);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void box_mesh(std::string_view file, base::Vec3f lo, base::Vec3f hi, uint32_t material = 0) {
    sm::StandardMesh m{.bounds_min = lo, .bounds_max = hi};
    m.collision.push_back(gamemaker::box_mesh(lo, hi, material));
    mesh(file, m);
  }

  // The level over the meshes written so far, the templates of `script` and a flat terrain at `height_m`.
  std::unique_ptr<Level> level(std::string_view script, double height_m = 0) {
    auto level = std::make_unique<Level>();
    EXPECT_TRUE(vfs::mount(level->vfs, folder_.path(), {}));
    level->registry = registry_from(script);
    level->world.world_size = 512;
    level->world.res = 256;
    level->world.y_scale = 1;
    level->world.sea_floor_level = height_m;
    level->world.heightmap.assign(256 * 256, static_cast<uint16_t>(height_m * 256));  // 1/256 m per unit
    return level;
  }

 private:
  gamemaker::TempFolder folder_;
};

}  // namespace sim::testing
