// The sapper stand-ins: nothing planned, no tick taken, no vehicle stopped.
#include "bots/individual/stand_ins.h"

namespace sapper {

bool step(SapperState&, const sim::BotView&, const LifeParts&, bool, std::vector<sim::ControlInput>&) {
  return false;
}

void init(SapperState&, const sim::BotView&, life::RandomStream&, const life::VehicleTuning&) {}

bool leave_check(SapperState&, const sim::BotView&, const sim::SeatView&) { return false; }

}  // namespace sapper
