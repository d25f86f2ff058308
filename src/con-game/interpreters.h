// The two interpreters of the game's scripts, one per handler, each instantiated once in its handler's source
// (game_loader.cpp and mod_init.cpp). Include this to drive one directly, for instance with other limits.
#pragma once

#include "con-game/mod_init.h"
#include "con-game/templates.h"
#include "con-lang/interpreter.h"

extern template class con::Interpreter<con::TemplateRegistry>;
extern template class con::Interpreter<con::ModInitHandler>;
