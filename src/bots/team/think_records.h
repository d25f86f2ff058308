// The side's records that team think works on: its squads, its shape, the orders and the think input, as the
// side's `Team` holds them.
#pragma once

#include "bots/team/team.h"
