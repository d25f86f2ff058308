// A weapon's settings as its "FireArms" or "HandFireArms" object template writes them, every default filled in.
// A template never changes once read; weapon states share it read-only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/vec3.h"
#include "con-game/templates.h"
#include "sim/create/property_value.h"
#include "sim/shared_name.h"

namespace firearms {

// Magazines one weapon may carry. Real mods carry a handful (a rifle 5 to 10, grenades and mines up to 20, ammo
// boxes of vehicle guns a few dozen); a larger "numofmag" is cut to this, since each magazine is held as a number.
inline constexpr int32_t MAX_MAGAZINES = 1000;

inline constexpr uint64_t INPUT_FIRE = 8;       // c_PIFire
inline constexpr uint64_t INPUT_ALT_FIRE = 23;  // c_PIAltFire

// What a soldier's tracer rifle fires instead of its normal projectile, and how often.
struct Tracer {
  sim::SharedName tracer_template;
  create::RandomValue tracer_interval;  // shots between tracers
};

// Spread from a hand weapon's movement. Each array: maximum, then its amounts, then the amount removed per step.
struct HandDeviation {
  std::array<float, 4> turn_dev{};           // max, c_PIMouseLookY factor, c_PIMouseLookX factor, fall
  std::array<float, 4> speed_dev{};          // max, c_PIThrottle amount, c_PIYaw amount, fall
  std::array<float, 3> misc_dev{};           // max, amount per step while jumping, fall
  std::array<float, 3> dev_mod{1, 1, 1};     // stance factors: standing, crouching, lying [0 means no spread]
};

struct FirearmTemplate {
  std::string name;
  sim::SharedName projectile_template;              // normal shot's projectile
  std::vector<base::Vec3f> positions;             // extra muzzle offsets, one per firing position
  std::vector<base::Vec3f> position_rotations;    // yaw, pitch, roll per firing position [deg]
  std::optional<Tracer> tracer;
  uint64_t fire_input = INPUT_FIRE;               // seat input that fires a mounted weapon: 8 or 23
  std::optional<HandDeviation> deviation;         // hand weapons only
  create::RandomValue recoil_up;
  create::RandomValue recoil_side;
  uint8_t recoil_mode = 2;                        // 2 no recoil force; 1 with going back; 0 without
  float velocity = 200.0f;                        // muzzle speed [m/s]
  base::Vec3f projectile_position{};              // muzzle offset: right, up, forward [m]
  base::Vec3f rotational_speed{};                 // projectile spin about the shot frame's axes
  int32_t mag_size = 30;                          // rounds per magazine; −1 never runs out
  int32_t mag_count = 3;                          // magazines carried [−1 unlimited, ≤ MAX_MAGAZINES]
  int32_t mag_type = 0;                           // 0 magazines; 1 a charge that refills; 2 a strike
  float reload_time = 1.0f;                       // [s]; charge per tick for mag_type 1
  float rate_of_fire = 10.0f;                     // shots per second; charge per press for mag_type 1
  float fire_delay = 0;                           // [s] between a press and its shot
  float time_to_not_allow_change = -1.0f;         // [s]
  std::array<float, 3> fire_dev{};                // maximum, added per shot, removed per step
  float min_dev = 0;
  float heat_per_shot = 0;
  float cooling_per_tick = 0;                     // "cooldownpersec" / 30
  float overheat_delay = 0;                       // [s]
  float hide_time = 0;                            // [s]
  int32_t item_index = 0;                         // kit slot
  float firing_force = 0;
  float zoom_fov = -1.0f;                         // ≥ 0: the weapon zooms
  float unzoom_between_fire_time = 0;
  float eject_clip_time = 0;                      // [s]
  int32_t ammo_type = 0;
  bool projectile_missing = false;                // named projectile does not exist: never fires
  bool add_root_speed = true;
  bool fire_once = false;
  bool auto_reload = false;
  bool auto_fire = false;
  bool reload_empty_only = false;
  bool change_when_empty = false;
  bool cant_select_when_empty = false;
  bool destroy_vehicle_when_empty = false;
  bool disable_when_fired = false;
  bool velocity_from_heat = false;                // a charge weapon
  bool fire_in_camera_dof = false;
  bool asynchronous = false;
  bool blast_ammo_count = false;
  bool alt_fire_once = false;
  int64_t mag_count_cut = 0;                      // magazines "numofmag" asked for beyond MAX_MAGAZINES
};

// None when no object template has that name or its kind is neither FireArms nor HandFireArms (ASCII case
// ignored). Reads the scripts afresh on every call.
std::optional<FirearmTemplate> read_template(const con::TemplateRegistry& registry, std::string_view name);

}  // namespace firearms
