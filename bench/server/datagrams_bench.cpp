// The Client datagram as the server meets it 30 times a second per client: decoding a packet of three ticks of
// inputs with a radio call and a chat line, and encoding it (its exact size first). Reported in ns per packet.
#include <benchmark/benchmark.h>

#include "server/datagrams.h"

namespace {

server::ClientPacket typical_packet() {
  server::ClientPacket p{.ack = 1200, .hold = false};
  for (uint64_t step = 1201; step < 1204; ++step) {
    server::Action a{.step = step};
    for (uint64_t i = 0; i < 8; ++i) a.inputs.push_back({.index = i * 3, .value = 0.25f * static_cast<float>(i)});
    p.actions.push_back(std::move(a));
  }
  p.radio.push_back({.seq = 4, .menu = 1, .item = 2});
  p.spawn = server::SpawnRequest{.spawn_group = 3, .kit = 1};
  p.chat.push_back({.seq = 9, .to_all = true, .text = "flag at the bridge"});
  return p;
}

void BM_ReadClientPacket(benchmark::State& state) {
  const std::vector<uint8_t> bytes = server::encode_client_packet(typical_packet());
  for (auto _ : state) {
    auto packet = server::read_client_packet(bytes);
    benchmark::DoNotOptimize(packet);
  }
}
BENCHMARK(BM_ReadClientPacket);

void BM_EncodeClientPacket(benchmark::State& state) {
  const server::ClientPacket packet = typical_packet();
  for (auto _ : state) {
    auto bytes = server::encode_client_packet(packet);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_EncodeClientPacket);

}  // namespace
