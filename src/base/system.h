// What the server program asks of the operating system besides files: its console, a monotonic clock and a fine
// sleep, the system's random source, and one UDP socket drained without blocking. Declarations only; the POSIX
// side is system_posix.cpp, the Win32 side lives in platform_win32.cpp with the rest of the Windows layer.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

// ---- Console

// How many processes share this program's console, asked with room for two (exactly one means the program owns
// its console: it was opened from the desktop, not started from a terminal); none where the system keeps no such
// list (POSIX) or the program has no console.
std::optional<uint32_t> console_process_count();

// True when exactly one process, this one, is attached to the console.
bool owns_console();

// Standard output and error carry exactly the bytes we write: on Windows the console shows them as UTF-8, a line
// feed stays a line feed (no carriage return is added) and standard error is unbuffered even when it goes to a
// file or a pipe, as on POSIX, where there is nothing to do.
void use_utf8_console();

// The program's arguments without its name, as UTF-8 texts: on Windows read from the UTF-16 command line (the
// `argv` of main is in the ANSI code page there, which loses every character outside it).
std::vector<std::string> program_args(int argc, char** argv);

// ---- Time

// Seconds on a clock that never goes back, from an arbitrary start; for intervals only.
double monotonic_seconds();

// Sleeps for `seconds` (nothing for 0 or less) with the finest resolution the system offers, so that a loop can
// wake every few milliseconds.
void sleep_seconds(double seconds);

// ---- Random

// Fills `out` from the operating system's random source (getrandom, or the system RNG of Windows' CNG).
IoResult<void> os_random(std::span<uint8_t> out);

// ---- UDP

enum class AddressFamily : uint8_t { V4, V6 };

// A peer's socket address: what keys a peer, its IP address and port, and for IPv6 its flow information and
// scope, all in host order. Only the first 4 bytes of `ip` are used for IPv4.
struct SocketAddress {
  AddressFamily family = AddressFamily::V4;
  std::array<uint8_t, 16> ip{};
  uint16_t port = 0;
  uint32_t flow_info = 0;  // IPv6 only
  uint32_t scope_id = 0;   // IPv6 only

  auto operator<=>(const SocketAddress&) const = default;
};

// "1.2.3.4:5" or "[::1]:5", for logs.
std::string text(const SocketAddress& address);

inline constexpr size_t MAX_UDP_PAYLOAD_BYTES = 65507;  // the largest datagram over IPv4

struct Received {
  size_t size_bytes = 0;  // bytes of the datagram placed at the start of the buffer
  SocketAddress from;
};

// One UDP socket in non-blocking mode. Receiving never waits: when no datagram is queued it gives none, so a loop
// drains the socket and goes on. Datagrams larger than the buffer are cut to it (the buffer holds 65507 bytes in
// the server, so that never happens over IPv4).
class UdpSocket {
 public:
  // Resolves `address` (a numeric address or a host name; "0.0.0.0" is the IPv4 wildcard) with `port`, binds to
  // the first result that binds and switches to non-blocking mode. The error names the step that failed.
  static IoResult<UdpSocket> bind(std::string_view address, uint16_t port);

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // The port the socket is bound to (the one the system chose when bound to port 0).
  uint16_t local_port() const { return local_port_; }

  // The next queued datagram, or none when nothing waits. Reports of earlier datagrams that could not be
  // delivered (Windows turns an ICMP "port unreachable" into a receive error) are passed over, not returned.
  IoResult<std::optional<Received>> receive(std::span<uint8_t> buffer);

  // Sends one datagram; a full send buffer is an error the caller may ignore, as UDP may drop anyway.
  IoResult<void> send_to(std::span<const uint8_t> payload, const SocketAddress& to);

 private:
  UdpSocket(intptr_t handle, uint16_t local_port) : handle_(handle), local_port_(local_port) {}

  intptr_t handle_ = -1;  // the system's socket; -1 when moved from
  uint16_t local_port_ = 0;
};

}  // namespace base
