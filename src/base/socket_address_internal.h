// A peer's address to and from the Berkeley socket structs, which Winsock shares with POSIX (sockaddr_in and
// sockaddr_in6 have one shape on both): used by the two sides of the platform layer only, each of which includes
// its system's socket headers before this one.
#pragma once

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "base/system.h"

namespace base::socket_address {

inline SocketAddress from_native(const sockaddr_storage& native) {
  SocketAddress out;
  if (native.ss_family == AF_INET6) {
    sockaddr_in6 v6{};
    std::memcpy(&v6, &native, sizeof v6);
    out.family = AddressFamily::V6;
    std::memcpy(out.ip.data(), &v6.sin6_addr, 16);
    out.port = ntohs(v6.sin6_port);
    out.flow_info = ntohl(v6.sin6_flowinfo);
    out.scope_id = v6.sin6_scope_id;
  } else {
    sockaddr_in v4{};
    std::memcpy(&v4, &native, sizeof v4);
    out.family = AddressFamily::V4;
    std::memcpy(out.ip.data(), &v4.sin_addr, 4);
    out.port = ntohs(v4.sin_port);
  }
  return out;
}

// Fills `native` and gives the length of the struct it holds.
inline int to_native(const SocketAddress& address, sockaddr_storage& native) {
  native = {};
  if (address.family == AddressFamily::V6) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    std::memcpy(&v6.sin6_addr, address.ip.data(), 16);
    v6.sin6_port = htons(address.port);
    v6.sin6_flowinfo = htonl(address.flow_info);
    v6.sin6_scope_id = address.scope_id;
    std::memcpy(&native, &v6, sizeof v6);
    return static_cast<int>(sizeof v6);
  }
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  std::memcpy(&v4.sin_addr, address.ip.data(), 4);
  v4.sin_port = htons(address.port);
  std::memcpy(&native, &v4, sizeof v4);
  return static_cast<int>(sizeof v4);
}

// "1.2.3.4:5" or "[::1]:5".
inline std::string text(const SocketAddress& address) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (address.family == AddressFamily::V6) {
    inet_ntop(AF_INET6, address.ip.data(), buf, sizeof buf);
    return fmt::format("[{}]:{}", buf, address.port);
  }
  inet_ntop(AF_INET, address.ip.data(), buf, sizeof buf);
  return fmt::format("{}:{}", buf, address.port);
}

}  // namespace base::socket_address
