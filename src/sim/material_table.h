// The level's material table, read from the "materialmanager." lines of its scripts: per material its surface
// values and damage groups, and the damage modifiers and effects between attack and defence groups. Built once on
// first use, then read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "con-game/templates.h"

namespace sim {

struct Level;

struct MaterialEntry {
  uint32_t index = 0;          // the material number as written
  int64_t defence_group = -1;  // -1: none
  int64_t attack_group = -1;   // -1: none
  float friction = 1.0f;
  float elasticity = 0.0f;
  float resistance = 0.01f;
  float damage = 0.0f;

  friend bool operator==(const MaterialEntry&, const MaterialEntry&) = default;
};

// An (attack group, defence group) pair.
struct GroupPair {
  int64_t attack = -1;
  int64_t defence = -1;

  friend bool operator==(const GroupPair&, const GroupPair&) = default;
};

struct GroupPairHash {
  size_t operator()(const GroupPair& p) const {
    return std::hash<int64_t>{}(p.attack) * 31 + std::hash<int64_t>{}(p.defence);
  }
};

// No lookup depends on the maps' order.
struct MaterialTable {
  std::unordered_map<uint32_t, MaterialEntry> materials;
  std::unordered_map<GroupPair, float, GroupPairHash> damage_mods;
  std::unordered_map<GroupPair, std::string, GroupPairHash> effects;  // effect template names, as written
  float default_damage_mod = 0.0f;
  float speed_damage_mod = 0.1f;
};

}  // namespace sim

namespace material {

// The level's table: built on the first call from the setting lines its scripts left in the registry, in script
// order; every later call returns the same table.
const sim::MaterialTable& table(const sim::Level& level);

// The table that the lines (full command name and arguments, in script order) describe; lines of other commands
// are skipped, and a value that does not read changes nothing.
sim::MaterialTable read_table(std::span<const con::Property> lines);

}  // namespace material
