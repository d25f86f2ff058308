// The Sim only keeps a reference to its Level and never reads it in what these tests cover. Until the Level
// record joins the sim library, the tests give the Sim an empty stand-in; once it exists they load a real level.
#pragma once

namespace sim {
struct Level {};
}  // namespace sim
