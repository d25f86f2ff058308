// The POSIX side of the server's system calls: no console process list, CLOCK_MONOTONIC and clock_nanosleep,
// getrandom, and a UDP socket opened with SOCK_NONBLOCK.
#include "base/system.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "base/socket_address_internal.h"

namespace base {

// Wraps the system calls for time, sleep, random bytes and UDP, handing failures of the random
// source and the socket back as IoResult errors. A socket comes into being in `bind`, which keeps
// the first descriptor that binds; moving it leaves -1 behind, so one object closes it. Peer
// addresses pass through the socket_address conversions on the way in and out, and receiving and
// sending retry when a signal interrupts them. The console functions have nothing to ask for here.
std::optional<uint32_t> console_process_count() { return std::nullopt; }

bool owns_console() { return console_process_count() == 1u; }

void use_utf8_console() {}

std::vector<std::string> program_args(int argc, char** argv) {
  // argc may be 0, and then argv + 1 would lie past argv + argc.
  if (argc <= 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

double monotonic_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleep_seconds(double seconds) {
  // Written as a negation so that NaN is turned away too; `seconds <= 0` would let it through to
  // the casts.
  if (!(seconds > 0)) return;
  double whole = std::floor(seconds);
  // The fraction is below 1, so tv_nsec stays under a billion as the call requires: 1.25 gives 1
  // and 250000000.
  timespec wait{.tv_sec = static_cast<time_t>(whole), .tv_nsec = static_cast<long>((seconds - whole) * 1e9)};
  // A signal cuts the sleep short; it goes on for what was left.
  while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) == EINTR) {
  }
}

IoResult<void> os_random(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    // getrandom may give fewer bytes than asked, so each turn asks for the rest, starting after
    // the `done` bytes already filled.
    ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return tl::unexpected(os_error(errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

namespace {

int fd_of(intptr_t handle) { return static_cast<int>(handle); }

IoError step_error(std::string_view step, int err) {
  IoError e = os_error(err);
  e.message = fmt::format("{}: {}", step, e.message);
  return e;
}

}  // namespace

std::string text(const SocketAddress& address) { return socket_address::text(address); }

IoResult<UdpSocket> UdpSocket::bind(std::string_view address, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string host(address);
  std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return io_error(IoKind::NotFound, fmt::format("resolve {}: {}", host, ::gai_strerror(rc)));
  }
  // The caller names the operation ("bind"); only the steps around the bind itself are named here.
  IoError last = os_error(EADDRNOTAVAIL);
  // Results are tried in order and a failed one is dropped; if none works, the caller gets the
  // error of the last attempt.
  for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
    int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) {
      last = step_error("socket", errno);
      continue;
    }
    if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0) {
      // errno is read before close, which may overwrite it.
      last = os_error(errno);
      ::close(fd);
      continue;
    }
    // Port 0 lets the system choose, so the port is read back from the socket instead of copied
    // from the argument.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
      last = step_error("getsockname", errno);
      ::close(fd);
      continue;
    }
    ::freeaddrinfo(found);
    return UdpSocket(fd, socket_address::from_native(bound).port);
  }
  ::freeaddrinfo(found);
  return tl::unexpected(std::move(last));
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), local_port_(other.local_port_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first or it would leak; the self check keeps an object
    // from closing the one it is to keep.
    if (handle_ >= 0) ::close(fd_of(handle_));
    handle_ = std::exchange(other.handle_, -1);
    local_port_ = other.local_port_;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (handle_ >= 0) ::close(fd_of(handle_));
}

IoResult<std::optional<Received>> UdpSocket::receive(std::span<uint8_t> buffer) {
  for (;;) {
    sockaddr_storage from{};
    socklen_t length = sizeof from;
    ssize_t n = ::recvfrom(fd_of(handle_), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                           &length);
    // Zero bytes is a valid empty datagram, so it is returned as Received and differs from the
    // nullopt for an empty queue.
    if (n >= 0) return Received{.size_bytes = static_cast<size_t>(n), .from = socket_address::from_native(from)};
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    // A signal, or the report of an earlier datagram that found no listener: neither is a datagram.
    if (errno == EINTR || errno == ECONNREFUSED) continue;
    return tl::unexpected(step_error("receive", errno));
  }
}

IoResult<void> UdpSocket::send_to(std::span<const uint8_t> payload, const SocketAddress& to) {
  sockaddr_storage native{};
  socklen_t length = static_cast<socklen_t>(socket_address::to_native(to, native));
  for (;;) {
    ssize_t n = ::sendto(fd_of(handle_), payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&native),
                         length);
    if (n >= 0) return {};
    if (errno == EINTR) continue;
    return tl::unexpected(step_error("send", errno));
  }
}

}  // namespace base
