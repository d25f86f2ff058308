// Filing what a client's packet carries: its acknowledgement, inputs by tick, radio, spawn request, hold flag and
// chat. Nothing here acts on the world; the next step applies inputs and radio. Every list a client can grow is
// capped: one input pair per index, 180 lists ahead, 16 radio messages, 64 chat lines.
#include "server/game.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "base/white_space.h"
#include "game/players/player_rules.h"
#include "sim/players.h"

namespace server {

namespace {

// Decodes one client's body and files it into that client's slot and, when it has one, its player
// row. client_packet is the entry and works in a fixed order: spawn and hold, acknowledgement,
// inputs, radio, chat. The slot remembers the acknowledgement, the input step and the next radio
// and chat numbers, and these decide what is new when a datagram arrives twice or late. Values are
// cleaned on the way in by clamp_kit, filter_inputs and sanitize.
bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

void file_spawn(ServerGame& game, sim::Player& player, const SpawnRequest& spawn) {
  const auto& conquest = game.sim.conquest;
  player.kit = players::clamp_kit(game.sim, player.team, spawn.kit);
  // Cleared first, so a request with no group, or with one the level lacks, leaves the player
  // without a choice instead of keeping the old one.
  player.spawn_point.reset();
  // Group ids are signed (a level may number a group -1); the wire's u64 carries them in two's complement, as the
  // spawn pass reads the player's choice back.
  if (spawn.spawn_group && conquest && conquest->spawn_groups.contains(static_cast<int64_t>(*spawn.spawn_group))) {
    player.spawn_point = *spawn.spawn_group;
  }
}

void file_inputs(ClientSlot& slot, uint64_t now_tick, const std::vector<Action>& actions) {
  for (const Action& action : actions) {
    InputList list = filter_inputs(action.inputs);
    // Of the steps already due only the newest counts: with inputs_step 98 at tick 100, steps 99
    // and 100 both land and 100 stays, while a repeated 98 is skipped.
    if (action.step <= now_tick) {
      if (action.step > slot.inputs_step) {
        slot.inputs = std::move(list);
        slot.inputs_step = action.step;
      }
    } else if (action.step - now_tick <= MAX_INPUT_LEAD_TICKS && slot.future_inputs.size() < MAX_FUTURE_INPUT_LISTS) {
      slot.future_inputs[action.step] = std::move(list);
    }
  }
}

void file_chat(ServerGame& game, ClientSlot& slot, bool has_player, const std::vector<ChatLine>& chat) {
  std::vector<std::pair<bool, std::string>> kept;
  for (const ChatLine& line : chat) {
    if (line.seq != slot.chat_seq) continue;
    // The number is used up before the text is judged, so an empty or too early line does not
    // block the ones after it.
    slot.chat_seq += 1;
    std::string text = sanitize(line.text, MAX_CHAT_CHARS);
    if (text.empty() || game.sim.time - slot.last_chat < CHAT_GAP_S) continue;
    slot.last_chat = game.sim.time;
    kept.emplace_back(line.to_all, std::move(text));
  }
  if (!has_player) return;
  const sim::Player& player = game.sim.players[sim::PlayerRow(slot.player)];
  for (auto& [to_all, text] : kept) {
    ChatEntry entry{.tick = game.sim.tick + 1};
    if (to_all) {
      entry.text = player.name + ": " + text;
    } else {
      entry.text = "(" + player.name + ") " + text;
      // A negative team becomes 0; cast directly, -1 would turn into 4294967295.
      entry.team = static_cast<uint32_t>(std::max<int64_t>(0, static_cast<int64_t>(player.team)));
    }
    game.chat_log.push_back(std::move(entry));
    if (game.chat_log.size() > MAX_CHAT_LOG) game.chat_log.pop_front();
  }
}

}  // namespace

std::string sanitize(std::string_view text, size_t limit) {
  std::string kept;
  size_t count = 0;
  // The limit counts code points, not bytes, and trimming comes last, so leading spaces use it up:
  // with limit 5, two spaces and "hello" give "hel".
  for (size_t pos = 0; pos < text.size() && count < limit;) {
    const char32_t cp = base::next_utf8(text, pos);
    if (is_control(cp)) continue;
    base::append_utf8(kept, cp);
    ++count;
  }
  return std::string(base::trim_white_space(kept));
}

InputList filter_inputs(const std::vector<InputValue>& inputs) {
  InputList out;
  for (const InputValue& in : inputs) {
    // Infinities and NaN are dropped before the clamp, which would let a NaN through.
    if (in.index > MAX_INPUT_INDEX || !std::isfinite(in.value)) continue;
    const float value = std::clamp(in.value, -MAX_INPUT_VALUE, MAX_INPUT_VALUE);
    auto same = std::find_if(out.begin(), out.end(), [&](const InputValue& o) { return o.index == in.index; });
    if (same != out.end()) {
      // The last value for an index wins but keeps the first one's place.
      same->value = value;
    } else {
      out.push_back(InputValue{.index = in.index, .value = value});
    }
  }
  return out;
}

void client_packet(ServerGame& game, size_t slot_index, std::span<const uint8_t> body) {
  auto packet = read_client_packet(body);
  if (!packet || slot_index >= game.clients.size()) return;
  ClientSlot& slot = game.clients[slot_index];
  if (slot.free) return;
  const bool has_player = slot.player < game.sim.players.size();
  if (has_player) {
    sim::Player& player = game.sim.players[sim::PlayerRow(slot.player)];
    if (packet->spawn) file_spawn(game, player, *packet->spawn);
    player.hold = packet->hold;
  }
  // The acknowledgement only rises, so a late packet cannot take it back.
  if (packet->ack && (!slot.ack || *packet->ack > *slot.ack)) slot.ack = packet->ack;
  file_inputs(slot, game.sim.tick, packet->actions);
  for (const RadioCall& call : packet->radio) {
    // The next number is radio_seq plus the calls already queued: with radio_seq 7 and two
    // waiting, only 9 is filed. The cast keeps this right when the 32-bit number wraps.
    if (slot.radio.size() < MAX_RADIO_QUEUE && call.seq == static_cast<uint32_t>(slot.radio_seq + slot.radio.size())) {
      slot.radio.emplace_back(call.menu, call.item);
    }
  }
  file_chat(game, slot, has_player, packet->chat);
}

}  // namespace server
