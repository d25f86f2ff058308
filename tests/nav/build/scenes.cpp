// Test scenes for the navigation-mesh builder, made as the tile build makes a tile's triangles.
#include "scenes.h"

#include <algorithm>
#include <cmath>

#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"

namespace navbuild_scenes {

namespace {

void set_box_y(Scene& s, const Params& p) {
  float lo = 1e30f;
  float hi = -1e30f;
  for (size_t i = 1; i < s.verts.size(); i += 3) {
    lo = std::min(lo, s.verts[i]);
    hi = std::max(hi, s.verts[i]);
  }
  s.box.min[1] = p.ch * std::floor((lo - 1) / p.ch);
  s.box.max[1] = p.agent_height + hi + 1;
}

uint8_t area_of(const float* a, const float* b, const float* c, float limit, float water_level, float max_depth) {
  const float lowest = std::min(a[1], std::min(b[1], c[1]));
  if (water_level - max_depth > lowest) return 0;
  const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (len == 0) return 0;
  return std::fabs(n[1] / len) < limit ? 0 : 255;
}

}  // namespace

Scene terrain_scene(std::string name, const Params& p, int tx, int tz, double spacing_m, double world_m,
                    const HeightFn& height, double water_level) {
  Scene s;
  s.name = std::move(name);
  const float tile_m = static_cast<float>(p.tile_cells) * p.cs;
  s.box.min = {static_cast<float>(tx) * tile_m - static_cast<float>(p.border) * p.cs, 0,
               static_cast<float>(tz) * tile_m - static_cast<float>(p.border) * p.cs};
  const float size = static_cast<float>(p.tile_cells + 2 * p.border) * p.cs;
  s.box.max = {s.box.min[0] + size, 0, s.box.min[2] + size};
  const float c = static_cast<float>(spacing_m);
  const int n = static_cast<int>(world_m / spacing_m) + 1;
  const int k0 = std::max(static_cast<int>(std::floor(s.box.min[0] / c)), 0);
  const int k1 = std::min(static_cast<int>(std::ceil(s.box.max[0] / c)), n - 1);
  const int j0 = std::max(static_cast<int>(std::floor(s.box.min[2] / c)), 0);
  const int j1 = std::min(static_cast<int>(std::ceil(s.box.max[2] / c)), n - 1);
  const int cols = k1 - k0 + 1;
  for (int j = j0; j <= j1; ++j) {
    for (int k = k0; k <= k1; ++k) {
      const float x = static_cast<float>(k) * c;
      const float z = static_cast<float>(j) * c;
      s.verts.insert(s.verts.end(), {x, static_cast<float>(height(x, z)), z});
    }
  }
  for (int j = 0; j < j1 - j0; ++j) {
    for (int k = 0; k < k1 - k0; ++k) {
      const int s00 = k + j * cols;
      const int s10 = s00 + 1;
      const int s01 = s00 + cols;
      const int s11 = s01 + 1;
      for (const auto& t : {std::array{s00, s11, s10}, std::array{s00, s01, s11}}) {
        s.tris.insert(s.tris.end(), t.begin(), t.end());
        s.areas.push_back(area_of(&s.verts[t[0] * 3], &s.verts[t[1] * 3], &s.verts[t[2] * 3], p.terrain_limit,
                                  static_cast<float>(water_level), p.max_water_depth));
      }
    }
  }
  set_box_y(s, p);
  return s;
}

void add_box(Scene& s, const Params& p, float x0, float y0, float z0, float x1, float y1, float z1, float yaw_deg) {
  const float cx = (x0 + x1) * 0.5f;
  const float cz = (z0 + z1) * 0.5f;
  const float a = yaw_deg * 0.017453292f;
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  const int base = static_cast<int>(s.verts.size() / 3);
  for (int i = 0; i < 8; ++i) {
    const float x = (i & 1) ? x1 : x0;
    const float y = (i & 2) ? y1 : y0;
    const float z = (i & 4) ? z1 : z0;
    const float dx = x - cx;
    const float dz = z - cz;
    s.verts.insert(s.verts.end(), {cx + dx * ca - dz * sa, y, cz + dx * sa + dz * ca});
  }
  // Outward faces: bottom, top, and the four sides.
  static constexpr int FACES[12][3] = {{0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2},
                                       {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
  for (const auto& f : FACES) {
    const float* v0 = &s.verts[(base + f[0]) * 3];
    const float* v1 = &s.verts[(base + f[1]) * 3];
    const float* v2 = &s.verts[(base + f[2]) * 3];
    const float e0[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
    const float e1[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
    const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    s.tris.insert(s.tris.end(), {base + f[0], base + f[1], base + f[2]});
    s.areas.push_back(len > 0 && p.object_limit <= n[1] / len ? 255 : 0);
  }
  set_box_y(s, p);
}

std::vector<Scene> all_scenes(const Params& p) {
  std::vector<Scene> out;
  auto flat = [](double, double) { return 10.0; };
  out.push_back(terrain_scene("flat", p, 1, 1, 2, 128, flat, 0));

  // Slopes that steepen across the tile from 30° to 46°, through the walkable limit of 38°.
  out.push_back(terrain_scene("slopes", p, 1, 1, 2, 128, [](double x, double z) {
    const double t = std::clamp((x - 32) / 32, 0.0, 1.0);
    const double deg = 30 + 16 * t;
    return 10 + std::tan(deg * 0.017453292) * (z - 32) + 0.2 * std::sin(x * 0.3);
  }, 0));

  // Steps around the climb (0.4 m): stairs of 0.3, 0.35, 0.4, 0.45 and 0.5 m risers.
  {
    Scene s = terrain_scene("steps", p, 1, 1, 2, 128, flat, 0);
    const float risers[] = {0.3f, 0.35f, 0.4f, 0.45f, 0.5f};
    for (int r = 0; r < 5; ++r) {
      const float x0 = 34.0f + static_cast<float>(r) * 6.0f;
      for (int k = 0; k < 5; ++k) {
        add_box(s, p, x0, 10, 36.0f + static_cast<float>(k) * 1.5f, x0 + 4, 10 + risers[r] * static_cast<float>(k + 1),
                37.5f + static_cast<float>(k) * 1.5f);
      }
    }
    out.push_back(std::move(s));
  }

  // Overhangs: a slab too low to pass under, one high enough, a bridge on stilts with a ramp, a turned roof.
  {
    Scene s = terrain_scene("overhangs", p, 1, 1, 2, 128, flat, 0);
    add_box(s, p, 36, 11.0f, 36, 44, 11.3f, 44);
    add_box(s, p, 48, 13.0f, 36, 58, 13.3f, 44);
    add_box(s, p, 36, 12.0f, 50, 60, 12.4f, 54);
    add_box(s, p, 36, 10, 50, 37, 12.0f, 54);
    add_box(s, p, 40, 14.0f, 56, 52, 14.2f, 62, 30);
    out.push_back(std::move(s));
  }

  // Thin walls: thinner than a cell, a cell, and two cells thick, straight and turned.
  {
    Scene s = terrain_scene("thin_walls", p, 1, 1, 2, 128, flat, 0);
    add_box(s, p, 36, 10, 36.0f, 60, 12, 36.1f);
    add_box(s, p, 36, 10, 42.0f, 60, 12, 42.25f);
    add_box(s, p, 36, 10, 48.0f, 60, 12, 48.5f);
    add_box(s, p, 40, 10, 54.0f, 56, 12, 54.2f, 37);
    add_box(s, p, 38, 10, 40.0f, 38.1f, 12, 60);
    out.push_back(std::move(s));
  }

  // Water: a basin whose floor dips below the water level, with shores at the depth limit.
  out.push_back(terrain_scene("water", p, 1, 1, 2, 128, [](double x, double z) {
    const double d = std::hypot(x - 48, z - 48);
    return 8 + 0.25 * d + 0.3 * std::sin(x * 0.7) * std::cos(z * 0.5);
  }, 11.0));

  // Rolling hills on a finer grid, with many small regions.
  out.push_back(terrain_scene("hills", p, 1, 1, 1, 128, [](double x, double z) {
    return 20 + 1.2 * std::sin(x * 0.31) * std::cos(z * 0.23) + 0.5 * std::sin(x * 0.9 + z * 0.7);
  }, 0));

  // Pillars standing alone in open ground leave holes in their regions.
  {
    Scene s = terrain_scene("pillars", p, 1, 1, 2, 128, flat, 0);
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) {
        const float x = 38.0f + static_cast<float>(i) * 7.0f;
        const float z = 38.0f + static_cast<float>(k) * 6.5f;
        add_box(s, p, x, 9, z, x + 0.4f + 0.3f * static_cast<float>(k), 13, z + 0.5f, static_cast<float>(i * 20));
      }
    }
    out.push_back(std::move(s));
  }

  // Rubble: many small boxes of every height and turn from a fixed sequence, on gentle hills.
  {
    Scene s = terrain_scene("rubble", p, 1, 1, 2, 128, [](double x, double z) {
      return 10 + 0.8 * std::sin(x * 0.2) + 0.6 * std::cos(z * 0.27);
    }, 0);
    uint32_t seed = 12345;
    auto next = [&seed]() {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 120; ++i) {
      const float x = 32 + next() * 32;
      const float z = 32 + next() * 32;
      const float sx = 0.2f + next() * 3;
      const float sz = 0.2f + next() * 3;
      const float y0 = 8 + next() * 3;
      const float y1 = y0 + 0.1f + next() * 3.5f;
      add_box(s, p, x, y0, z, x + sx, y1, z + sz, next() * 90);
    }
    out.push_back(std::move(s));
  }

  // Every third tile of the demo level, which holds hills, the plain and the basin under water.
  for (int tz = 0; tz < 16; tz += 3) {
    for (int tx = 0; tx < 16; tx += 3) out.push_back(demo_tile(p, tx, tz));
  }
  out.push_back(large_terrain_tile(p));

  // A deck near the top of the heights that 13-bit spans hold (819 m above the box's floor), with its stairs of
  // slabs: the library holds these too, so the spans above them stay compared bit for bit.
  {
    Scene s = terrain_scene("deck_800m", p, 1, 1, 2, 128, flat, 0);
    add_box(s, p, 36, 805.0f, 36, 52, 805.3f, 52);
    for (int k = 0; k < 4; ++k) {
      const float y = 805.3f + 0.3f * static_cast<float>(k + 1);
      add_box(s, p, 53.0f + static_cast<float>(k) * 1.5f, y - 0.3f, 40, 54.5f + static_cast<float>(k) * 1.5f, y, 48);
    }
    out.push_back(std::move(s));
  }
  return out;
}

Scene large_terrain_tile(const Params& p) {
  return terrain_scene("terrain_2km", p, 31, 27, 2, 2048, [](double x, double z) {
    return 60 + 25 * std::sin(x * 0.004) * std::cos(z * 0.005) + 6 * std::sin(x * 0.05 + 1) * std::sin(z * 0.043) +
           1.5 * std::sin(x * 0.21) * std::cos(z * 0.17);
  }, 40);
}

Scene demo_tile(const Params& p, int tx, int tz) {
  const gamemaker::DemoTerrain terrain;
  const double spacing = terrain.world_size / static_cast<double>(terrain.res);
  Scene s = terrain_scene("demo_" + std::to_string(tx) + "_" + std::to_string(tz), p, tx, tz, spacing,
                          terrain.world_size - spacing,
                          [&](double x, double z) { return gamemaker::demo_height_m(terrain, x, z); },
                          terrain.water_level);
  // The demo's house on stilts and a wall, placed in every tile so that each tile has objects to stand on.
  const float cx = s.box.min[0] + 17;
  const float cz = s.box.min[2] + 17;
  const float y = static_cast<float>(gamemaker::demo_height_m(terrain, cx, cz));
  const gamemaker::Box f = gamemaker::HOUSE_FLOOR;
  const gamemaker::Box r = gamemaker::HOUSE_ROOF;
  add_box(s, p, cx + f.min.x, y + f.min.y, cz + f.min.z, cx + f.max.x, y + f.max.y, cz + f.max.z);
  add_box(s, p, cx + r.min.x, y + r.min.y, cz + r.min.z, cx + r.max.x, y + r.max.y, cz + r.max.z);
  const float h = gamemaker::HOUSE_PILLAR_HALF_M;
  for (const float px : {-5.6f, 5.6f}) {
    for (const float pz : {-5.6f, 5.6f}) {
      add_box(s, p, cx + px - h, y - 1, cz + pz - h, cx + px + h, y + 6, cz + pz + h);
    }
  }
  const gamemaker::Box w = gamemaker::WALL_BOX;
  add_box(s, p, cx + w.min.x, y - 0.5f + w.min.y, cz + 10 + w.min.z, cx + w.max.x, y + w.max.y,
          cz + 10 + w.max.z, 25);
  return s;
}

}  // namespace navbuild_scenes
