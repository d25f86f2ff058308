// One text of a Sim's state for comparing two runs of a game: the tick, the random state, the tickets, every
// object's place, seat, hit points and soldier inputs, every player's kit, play and score, and the radio log.
// Two runs that should be the same game give the same text.
#pragma once

#include <sstream>
#include <string>

#include "sim/sim.h"

namespace sim_digest {

inline std::string digest(const sim::Sim& s) {
  std::ostringstream o;
  o << std::hexfloat << s.tick << ' ' << s.rng;
  if (s.conquest) o << ' ' << s.conquest->tickets_left[0] << ' ' << s.conquest->tickets_left[1];
  o << '\n';
  for (const sim::ControlObject& c : s.control_objects) {
    o << c.template_name << ' ' << c.removed << ' ' << c.mover.body.position.x << ' ' << c.mover.body.position.y
      << ' ' << c.mover.body.position.z << ' ' << (c.in_vehicle ? c.in_vehicle->value : 99999) << ' ' << c.seat
      << ' ' << (c.armour ? c.armour->hit_points : -1.0f);
    if (c.soldier_anim) {
      for (float v : c.soldier_anim->inputs) o << ',' << v;
    }
    o << '\n';
  }
  for (const sim::Player& p : s.players) {
    o << p.kit << ' ' << p.in_play << ' ' << p.kills << ' ' << p.deaths << ' ' << p.score << '\n';
  }
  for (const sim::RadioEntry& e : s.radio_log.entries) o << e.tick << ' ' << e.player.value << ' ' << e.message.name << '\n';
  return o.str();
}

}  // namespace sim_digest
