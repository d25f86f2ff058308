// What the contact pass of the movement code leaves on a body part for the rest of the tick: one record per
// contact found this tick with the ground, a static obstacle or another row. The collision damage reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/vectors.h"

namespace sim {

// What a contact touched.
enum class ContactKind : uint64_t { Ground = 0, Obstacle = 1, OtherRow = 2 };
std::string_view name(ContactKind kind);

// A contact source already counted against an object's hit points: what was touched, the other row (a
// control-object row for OtherRow) and the other part.
struct ContactSource {
  ContactKind kind = ContactKind::Ground;
  uint64_t row = 0;
  uint64_t part = 0;
};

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

// What a row with a driven part brings to its collision damage: its last contact value before this contact, this
// contact's value and the kit factor.
struct CollisionRecord {
  float last_value = 0;
  float value = 0;
  float kit_factor = 1.0f;
};

// The question put to the damage rules for one contact that may hurt.
struct CollisionQuery {
  std::optional<CollisionRecord> record;  // rows with a driven part only
  float other_factor = 1.0f;  // the other row's collision factor (obstacles and the ground: 1)
  float speed = 0;            // obstacles: |relative velocity|; rows: the closing speed along the contact
};

}  // namespace sim
