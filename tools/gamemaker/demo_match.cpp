// The match scripts. Capture the flag and team deathmatch run conquest's spawn points and kits (not its control
// points or tickets), so that both sides' bots have bases; conquest's bleed comes after the spawn points' own
// rates, so it wins.
#include "gamemaker/demo_match.h"

#include <string>

#include <fmt/format.h>

namespace gamemaker {
namespace {

std::string match_tickets() {
  return fmt::format(
      "rem *** the match's bleed: a side that holds the map takes {0} tickets a minute from the other ***\r\n"
      "game.setTicketLostPerMin 1 {0}\r\n"
      "game.setTicketLostPerMin 2 {0}\r\n",
      DEMO_TICKET_LOSS_PER_MIN);
}

}  // namespace

void add_demo_match(ModLayout& base, std::string_view level) {
  const RfaOptions fast{.compression = RfaCompression::Lzo1x1};
  const std::string dir = fmt::format("bf1942/levels/{}", level);
  auto& files = archive_in(base, fmt::format("bf1942/levels/{}.rfa", level), fast).files;
  files.push_back(text_file(dir + "/Conquest/MatchTickets.con", match_tickets()));
  append_lines(file_in(files, dir + "/Conquest.con"), "if v_arg1 == host\r\n  run Conquest/MatchTickets\r\nendif\r\n");
  const std::string_view base_spawns = "if v_arg1 == host\r\n  run Conquest/SpawnPoints\r\nendif\r\n";
  append_lines(file_in(files, dir + "/GameTypes/CTF.con"), base_spawns);
  files.push_back(text_file(dir + "/GameTypes/TDM.con",
                            "rem team deathmatch: the bases' spawn points and the kits, no control points\r\n" +
                                std::string(base_spawns)));
}

}  // namespace gamemaker
