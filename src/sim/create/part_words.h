// The two word tables that the builder of an object's physics parts reads: the grip words of a part and the
// template kinds that count as vehicle parts. Both compare words without regard to ASCII case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "con-game/templates.h"

namespace create {

// A grip word ("c_pgfrollgrip", any letter case) or an unsigned 8-bit number with an optional '+'; none
// otherwise. A part whose grip gives none grips on contact (1).
std::optional<uint8_t> grip_flags(std::string_view text);

// True for the kinds that make a physics part of their own: Wing, Engine, Camera, FireArms, LandingGear,
// FloatingBundle and RotationalBundle (ASCII case ignored).
bool is_part_kind(std::string_view kind);
inline bool is_part_kind(const con::Template& tmpl) { return is_part_kind(tmpl.kind); }

}  // namespace create
