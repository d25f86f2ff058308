// The world an attached factory holds, whichever kind it is.
#include "bots/attach/stand_in.h"

#include "bots/team/lone_factory.h"
#include "bots/team/stand_in_team.h"

namespace bots {

std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory) {
  if (std::shared_ptr<body::BodyWorld> world = team_world(factory)) return world;
  return lone_world(factory);
}

}  // namespace bots
