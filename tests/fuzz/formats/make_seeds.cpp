// Writes the seed meshes of the mesh reader's fuzz target: formats_fuzz_seeds <seeds folder>/fuzz_sm.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "gamemaker/mesh_writer.h"

// Builds two meshes in memory, the second grown from a copy of the first, and writes each as one
// binary file into the folder named by the sole argument.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: formats_fuzz_seeds <folder>\n");
    return 2;
  }
  std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so the file is closed when the statement ends; a file of the same
  // name is overwritten.
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
  };
  sm::StandardMesh box{.version = 9, .bounds_min = {0, 0, 0}, .bounds_max = {1, 1, 1}};
  box.collision.push_back(gamemaker::box_mesh({0, 0, 0}, {1, 1, 1}));
  box.lods.push_back(gamemaker::box_lod({0, 0, 0}, {1, 1, 1}, "box"));
  put("box_v9", gamemaker::sm_bytes(box));
  // Copied after box is complete, so hull starts with its collision mesh and LOD.
  sm::StandardMesh hull = box;
  hull.version = 10;
  // Second collision mesh, inset 0.1 from each side of the unit box.
  hull.collision.push_back(gamemaker::box_mesh({0.1f, 0.1f, 0.1f}, {0.9f, 0.9f, 0.9f}, 90));
  hull.shadow_lods.push_back(gamemaker::box_lod({0, 0, 0}, {1, 1, 1}, "shadow"));
  hull.portals = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  put("hull_v10", gamemaker::sm_bytes(hull, 1));
  return 0;
}
