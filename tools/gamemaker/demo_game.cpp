// The demo game: each subsystem's writer adds its part of the game folder here, in the order a real install
// would have them.
#include "gamemaker/animation_states.h"
#include "gamemaker/demo_aa_guns.h"
#include "gamemaker/demo_air_gunner.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_drive.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/demo_ladder.h"
#include "gamemaker/demo_match.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_props.h"
#include "gamemaker/demo_range.h"
#include "gamemaker/demo_supplies.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/demo_weapons.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/level_airfields.h"
#include "gamemaker/level_copy.h"
#include "gamemaker/level_course.h"
#include "gamemaker/level_house.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/level_modes.h"
#include "gamemaker/level_squad_rides.h"
#include "gamemaker/level_transports.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/server_settings.h"
#include "gamemaker/soldier_anims.h"
#include "gamemaker/vfs_demo.h"

namespace gamemaker {

// Lays out the demo's base mod in memory by passing one ModLayout through the writers in turn,
// then writes the game folder from it. The order matters, because some writers append to scripts
// or build on places that earlier ones set up. make_demo_game adds the level copies to the
// finished layout, and writes the base mod, the server settings and the child mod in that order.
ModLayout demo_base_mod(const ObjectScriptCounts& counts) {
  ModLayout base_mod;
  add_vfs_demo(base_mod);
  add_base_scripts(base_mod, counts);
  add_soldier_animations(base_mod);
  add_animation_states(base_mod);
  add_demo_vehicles(base_mod);
  add_demo_transports(base_mod);
  add_demo_air_gunner(base_mod);
  add_demo_projectiles(base_mod);
  // The level writers from here on that take a terrain get the same one, so the heights they work
  // out for their objects agree.
  add_level_world(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_transports(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_squad_rides(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_meshes(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_house(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_course(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_level_modes(base_mod, DEMO_LEVEL);
  // Appends the ticket bleed to Conquest.con, where it has to come after the spawn points' own
  // rates to win over them.
  add_demo_match(base_mod, DEMO_LEVEL);
  add_demo_supplies(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_demo_contacts(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_demo_props(base_mod);
  add_demo_armour(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  // The ladder leans on the cottage's west wall, so its placement constants have to follow if the
  // house moves.
  add_demo_ladder(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_demo_weapons(base_mod, DEMO_LEVEL);
  add_demo_range(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_demo_drive(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  add_demo_aa_guns(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  // Last, so that the objects and spawners of the writers before keep their rows.
  add_demo_airfield_objects(base_mod);
  add_level_airfields(base_mod, DEMO_LEVEL, DEMO_LEVEL_TERRAIN);
  return base_mod;
}

base::IoResult<void> make_demo_game(const std::filesystem::path& root) {
  std::error_code ec;
  // The return value is false for a folder that already exists, which is no failure here, so the
  // error code is what gets tested.
  std::filesystem::create_directories(root, ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));

  ModLayout base_mod = demo_base_mod(ObjectScriptCounts{});
  // Both copies are taken from the same source level, and after demo_base_mod has returned, so
  // they start from the level with all its writers' parts.
  add_level_copy(base_mod, DEMO_LEVEL, DEMO_COPY_LEVEL);
  add_level_copy(base_mod, DEMO_LEVEL, DEMO_BERLIN_LEVEL);
  // The first failure is returned at once and the later steps are skipped; this function does not
  // remove what was written before it.
  if (auto written = write_mod(mod_folder(root, DEMO_MOD), base_mod); !written) return written;
  if (auto settings = write_server_settings(root, DEMO_MOD, DEMO_SERVER_SETTINGS); !settings) return settings;

  ModLayout child_mod;
  add_child_mod(child_mod);
  return write_mod(mod_folder(root, DEMO_CHILD_MOD_FOLDER), child_mod);
}

}  // namespace gamemaker
