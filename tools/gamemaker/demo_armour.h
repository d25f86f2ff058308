// How the demo game's things take damage, added the way a mod's damage pass is: a "Tweaks.con" beside each
// object's own scripts that reopens its templates (its name sorts after theirs, so the game runs it later) and
// sets armour the first pass left out (burning while critical, lying upside down, water and deep water, wrecks
// that stay or come back, how hard each hits when it rams), and the damage lines of the material script: the
// materials' damage values and the attack and defence groups with the modifiers between them. Two level surfaces
// carry the two materials the collision rules single out: a haystack of material 37, whose touch never hurts,
// and a bog of material 99, which destroys whatever touches it.
#pragma once

#include <cstdint>
#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr uint32_t SOFT_MATERIAL = 37;    // touching it never hurts
inline constexpr uint32_t LETHAL_MATERIAL = 99;  // touching it destroys

// Materials of the damage pass: what the tank's shell is made of and what its blast is, and the hulls'.
inline constexpr uint32_t SHELL_MATERIAL = 60;
inline constexpr uint32_t SHELL_BLAST_MATERIAL = 61;
inline constexpr uint32_t BULLET_MATERIAL = 62;
inline constexpr float SHELL_DAMAGE = 45;
inline constexpr float SHELL_BLAST_DAMAGE = 100;
inline constexpr float SHELL_BLAST_RADIUS_M = 20;
inline constexpr float BULLET_DAMAGE = 12;
inline constexpr uint32_t JEEP_MATERIAL = 47;
inline constexpr uint32_t TANK_MATERIAL = 51;

inline constexpr std::string_view DEMO_HAYSTACK = "Demo_Haystack";
inline constexpr std::string_view DEMO_BOG = "Demo_Bog";
inline constexpr Box HAYSTACK_BOX{{-3, 0, -3}, {3, 1, 3}, SOFT_MATERIAL};
inline constexpr Box BOG_BOX{{-3, 0, -3}, {3, 0.3f, 3}, LETHAL_MATERIAL};
// On the flat plain south of the barbed wire.
inline constexpr DemoMeshPlacement DEMO_HAYSTACK_AT{DEMO_HAYSTACK, 1230, 870, 0, ""};
inline constexpr DemoMeshPlacement DEMO_BOG_AT{DEMO_BOG, 1260, 870, 0, ""};

// Adds the tweak scripts and the material script's damage lines to the base mod, and the two surfaces' meshes,
// templates and placements to level `level`; called after the writers of the things it reopens.
void add_demo_armour(ModLayout& mod, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
