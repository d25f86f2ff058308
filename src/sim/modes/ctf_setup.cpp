// A capture-the-flag state with no flags and no captures yet; the flags from the level's flag bases join it with
// the flag rules.
#include "sim/modes/ctf_setup.h"

namespace ctf {

std::optional<sim::CtfState> setup(const con::TemplateRegistry&) { return sim::CtfState{}; }

}  // namespace ctf
