// Capture the flag: the flags a round of "GPM_CTF" starts with (one per placed flag base whose template and flag
// template read), and the flag rules of each tick: captures at one's own base, taking, carrying, dropping at a
// carrier's death, and returning by touch or by time. Only players on foot take, return or capture a flag.
#pragma once

#include <optional>
#include <string>

#include "con-game/templates.h"
#include "sim/modes.h"

namespace sim {
struct Sim;
}

namespace ctf {

// The text of a flag template property: the first value of the property trimmed and stripped of double quotes
// at both ends; none when the property is missing or has no value.
std::optional<std::string> template_text(const con::Template& tmpl, std::string_view property);

std::optional<sim::CtfState> setup(const con::TemplateRegistry& registry);

// The flag rules of one tick (nothing without a capture-the-flag state): flags at home first, then the others,
// then the score events of the step while the round is not decided.
void step(sim::Sim& sim, float dt);

// A dying carrier drops every flag he carries where his soldier stood, 1.5 m above the ground there (at the
// soldier's height where there is no ground).
void drop_flags(sim::Sim& sim, sim::PlayerRow player, sim::Vec3 soldier_position);

}  // namespace ctf
