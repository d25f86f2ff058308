// What the contact pass of the movement code leaves on a body part for the rest of the tick: one record per
// contact found this tick with the ground, a static obstacle or another row. The collision damage reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/vectors.h"

namespace sim {

// What a contact touched.
enum class ContactKind : uint64_t { Ground = 0, Obstacle = 1, OtherRow = 2 };
std::string_view name(ContactKind kind);

// A source of damage already counted against an object: kind 0 has no identity (every ground touch is the same
// source), kind 1 one identity (an obstacle's reference), kind 2 two (another row and its part).
struct DamageSource {
  uint8_t kind = 0;
  uint64_t first = 0;
  uint64_t second = 0;
};

// One entry of an object's recent damage sources, with the share of the damage credit it was given.
struct SourceEntry {
  DamageSource source;
  float weight = 0;
};

inline constexpr size_t RECENT_SOURCES = 15;  // an object remembers this many distinct sources, oldest dropped

inline constexpr uint32_t CONTACT_HURTS = 1;  // flag: the touch hurts by itself, by its touch damage

struct Contact {
  ContactKind kind = ContactKind::Ground;
  uint64_t other_row = 0;   // OtherRow: the row touched (~0: none)
  uint64_t other_part = 0;  // the part touched
  uint32_t flags = 0;
  float touch_damage = 0;
  uint32_t material = 0;        // of this side
  uint32_t other_material = 0;  // of the other side
  Vec3 relative_velocity{};
  Vec3 normal{};            // the hit normal
  float contact_value = 0;  // this tick's: the height of the logging part's reference point
};

// What a row with a soldier's body brings to its collision damage: its last contact value before this contact, this
// contact's value and the kit factor.
struct CollisionRecord {
  float last_value = 0;
  float value = 0;
  float kit_factor = 1.0f;
};

// The question put to the damage rules for one contact that may hurt.
struct CollisionQuery {
  std::optional<CollisionRecord> record;  // rows with a soldier's body only
  float other_factor = 1.0f;  // the other row's armour "damagemod" (obstacles and the ground: 1)
  float speed = 0;            // obstacles: |relative velocity|; rows: the closing speed along the contact
};

}  // namespace sim
