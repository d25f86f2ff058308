// The Win32 side of the platform layer (platform.h and system.h): the only file of base that includes the Windows
// headers. Paths reach every call as UTF-16; texts from the system come back as UTF-8. Files are opened with
// sharing for readers, writers and deleters alike, and read at explicit offsets, so readers never share a position.
// Folders are listed with FindFirstFileExW, whose entries carry their kinds and lengths, so a listing opens nothing.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <mswsock.h>
#include <windows.h>

#include <bcrypt.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "base/win32.h"
#include "base/socket_address_internal.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace base {

namespace win32 {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

IoError error(unsigned long code) {
  IoKind kind = IoKind::Other;
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
      code == ERROR_BAD_NETPATH || code == ERROR_DIRECTORY) {
    kind = IoKind::NotFound;
  }
  if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) kind = IoKind::PermissionDenied;
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? narrow(std::wstring_view(text, n)) : fmt::format("error {}", code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return IoError{.kind = kind, .message = fmt::format("{} (os error {})", message, code)};
}

}  // namespace win32

namespace {

using win32::narrow;
using win32::widen;

IoError win_error(DWORD code) { return win32::error(code); }

IoError last_error() { return win_error(GetLastError()); }

HANDLE handle_of(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};

// Opens `path` for reading its data or, with `folder`, its metadata; links and junctions are followed.
HANDLE open_for_reading(const std::filesystem::path& path, bool folder) {
  return CreateFileW(path.c_str(), folder ? FILE_READ_ATTRIBUTES : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// ---- Files

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(widen(text)); }

std::string utf8_from_path(const std::filesystem::path& path) { return narrow(path.native()); }

IoResult<RegularFile> RegularFile::open(const std::filesystem::path& path) {
  HANDLE h = open_for_reading(path, false);
  if (h == INVALID_HANDLE_VALUE) return tl::unexpected(last_error());
  RegularFile file(reinterpret_cast<intptr_t>(h), 0);
  // A pipe, console or device is no regular file; a folder is refused as reading one is refused on POSIX.
  if (GetFileType(h) != FILE_TYPE_DISK) return io_error(IoKind::InvalidInput, "not a regular file");
  // The standard information is the length and the folder flag alone; GetFileInformationByHandle would also
  // ask the volume for its serial number, which costs more than the whole read of a small script.
  FILE_STANDARD_INFO info{};
  if (!GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info)) return tl::unexpected(last_error());
  if (info.Directory) return tl::unexpected(os_error(EISDIR));
  file.size_bytes_ = static_cast<uint64_t>(info.EndOfFile.QuadPart);
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_bytes_(other.size_bytes_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
    handle_ = std::exchange(other.handle_, -1);
    size_bytes_ = other.size_bytes_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ != -1) CloseHandle(handle_of(handle_));
}

IoResult<Bytes> RegularFile::read_up_to(uint64_t offset, size_t n) const {
  if (offset > static_cast<uint64_t>(INT64_MAX) || n > static_cast<uint64_t>(INT64_MAX) - offset) {
    return tl::unexpected(os_error(EINVAL));
  }
  constexpr size_t MAX_PIECE = 1u << 30;  // ReadFile counts in 32 bits
  Bytes data(n);
  size_t got = 0;
  while (got < n) {
    uint64_t at = offset + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD read = 0;
    DWORD want = static_cast<DWORD>(std::min(n - got, MAX_PIECE));
    if (!ReadFile(handle_of(handle_), data.data() + got, want, &read, &where)) {
      DWORD code = GetLastError();
      if (code == ERROR_HANDLE_EOF) break;
      return tl::unexpected(win_error(code));
    }
    if (read == 0) break;
    got += read;
  }
  data.resize(got);
  return data;
}

IoResult<void> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return tl::unexpected(last_error());
  }
  return {};
}

IoResult<FileLock> FileLock::acquire(const std::filesystem::path& path) {
  // Others may open the lock file too (that is how they wait for the lock); the lock is on its first byte range.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return tl::unexpected(last_error());
  FileLock lock(reinterpret_cast<intptr_t>(h));
  OVERLAPPED at{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at)) return tl::unexpected(last_error());
  return lock;
}

void FileLock::release() {
  // Closing the handle unlocks its ranges.
  if (handle_ != -1) CloseHandle(handle_of(handle_));
  handle_ = -1;
}

std::optional<FolderId> folder_id(const std::filesystem::path& path) {
  Handle folder{open_for_reading(path, true)};
  if (folder.h == INVALID_HANDLE_VALUE) return std::nullopt;
  // The volume's serial number and the folder's file ID tell folders apart however they are reached.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(folder.h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return FolderId{.device = info.dwVolumeSerialNumber,
                  .node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

namespace {

// What a link or junction leads to, looked at through one open: a folder, a file with its length, or Other when
// it leads nowhere.
void follow_link(const std::filesystem::path& path, FolderEntry& entry) {
  Handle target{open_for_reading(path, true)};
  if (target.h == INVALID_HANDLE_VALUE) return;
  FILE_STANDARD_INFO info{};
  if (!GetFileInformationByHandleEx(target.h, FileStandardInfo, &info, sizeof info)) return;
  if (info.Directory) {
    entry.kind = EntryKind::Folder;
  } else if (GetFileType(target.h) == FILE_TYPE_DISK) {
    entry.kind = EntryKind::File;
    entry.size_bytes = static_cast<uint64_t>(info.EndOfFile.QuadPart);
  }
}

}  // namespace

IoResult<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder) {
  std::wstring pattern = folder.native();
  if (pattern.empty()) return tl::unexpected(win_error(ERROR_PATH_NOT_FOUND));
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern.push_back(L'\\');
  pattern.push_back(L'*');
  // The basic level leaves out the short 8.3 names, and the large fetch asks the file system for many entries
  // at once: each entry's name, attributes and length come with the listing, without opening it.
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  std::vector<FolderEntry> entries;
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // No entry at all (not even "." and "..", as in a drive's root) is an empty folder, if it is a folder.
    const DWORD attributes = code == ERROR_FILE_NOT_FOUND ? GetFileAttributesW(folder.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return entries;
    return tl::unexpected(win_error(code));
  }
  struct Closer {
    HANDLE h;
    ~Closer() { FindClose(h); }
  } closer{h};
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry{.name = std::filesystem::path(name)};
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // The reparse tag stands in dwReserved0. Links and junctions are looked through; other reparse points
      // (a deduplicated or cloud file) are opened the same way, since opening them is what reading them does.
      entry.link = found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
      follow_link(folder / entry.name, entry);
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      entry.kind = EntryKind::Folder;
    } else {
      entry.kind = EntryKind::File;
      entry.size_bytes = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
    entries.push_back(std::move(entry));
  } while (FindNextFileW(h, &found));
  if (const DWORD code = GetLastError(); code != ERROR_NO_MORE_FILES) return tl::unexpected(win_error(code));
  return entries;
}

EnvLookup process_env() {
  return [](std::string_view name) -> std::optional<std::string> {
    std::wstring wide_name = widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      DWORD n = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (n == 0) {
        // Zero is both "not set" and "set to nothing"; the last error tells them apart.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < value.size()) {
        value.resize(n);
        return narrow(value);
      }
      value.resize(n);  // n counts the terminating zero when the buffer was too small
    }
  };
}

// ---- Console

std::optional<uint32_t> console_process_count() {
  DWORD list[2] = {};
  DWORD n = GetConsoleProcessList(list, 2);
  if (n == 0) return std::nullopt;
  return static_cast<uint32_t>(n);
}

bool owns_console() { return console_process_count() == 1u; }

void use_utf8_console() {
  SetConsoleOutputCP(CP_UTF8);
  std::fflush(stdout);
  std::fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Standard error written to a file or a pipe is buffered by this C runtime, so a server's log lines would
  // surface only when it ends; as on POSIX, every line goes out when it is written.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

std::vector<std::string> program_args(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (words == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(narrow(words[i]));
  LocalFree(words);
  return out;
}

// ---- Time

double monotonic_seconds() {
  static const double ticks_per_second = [] {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticks_per_second;
}

void sleep_seconds(double seconds) {
  if (!(seconds > 0)) return;
  // A high-resolution waitable timer wakes within a fraction of a millisecond where the system has one; Sleep
  // alone rounds up to the scheduler's tick (often 15.6 ms), far too coarse for a 5 ms wait.
  Handle timer{CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS)};
  if (timer.h == nullptr) timer.h = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  if (timer.h == nullptr) {
    Sleep(static_cast<DWORD>(std::min(seconds * 1000.0 + 0.999, 4.0e9)));
    return;
  }
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>(std::min(seconds, 1.0e9) * 1e7);  // relative, in 100 ns units
  if (due.QuadPart == 0) due.QuadPart = -1;
  if (SetWaitableTimer(timer.h, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer.h, INFINITE);
  } else {
    Sleep(static_cast<DWORD>(std::min(seconds * 1000.0 + 0.999, 4.0e9)));
  }
}

// ---- Random

IoResult<void> os_random(std::span<uint8_t> out) {
  while (!out.empty()) {
    ULONG n = static_cast<ULONG>(std::min<size_t>(out.size(), 1u << 30));
    NTSTATUS status = BCryptGenRandom(nullptr, out.data(), n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
      return io_error(IoKind::Other, fmt::format("the system's random source failed (status 0x{:08x})",
                                                 static_cast<uint32_t>(status)));
    }
    out = out.subspan(n);
  }
  return {};
}

// ---- UDP

namespace {

SOCKET socket_of(intptr_t handle) { return static_cast<SOCKET>(handle); }

IoError step_error(std::string_view step, int code) {
  IoError e = win_error(static_cast<DWORD>(code));
  e.message = fmt::format("{}: {}", step, e.message);
  return e;
}

// Winsock is started once per process and left running until it ends.
IoResult<void> start_winsock() {
  static int started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) return tl::unexpected(step_error("WSAStartup", started));
  return {};
}

}  // namespace

std::string text(const SocketAddress& address) { return socket_address::text(address); }

IoResult<UdpSocket> UdpSocket::bind(std::string_view address, uint16_t port) {
  if (auto started = start_winsock(); !started) return tl::unexpected(std::move(started.error()));
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  ADDRINFOW* found = nullptr;
  std::wstring host = widen(address);
  std::wstring service = std::to_wstring(port);
  if (int rc = GetAddrInfoW(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    IoError e = step_error(fmt::format("resolve {}", address), rc);
    e.kind = IoKind::NotFound;
    return tl::unexpected(std::move(e));
  }
  // The caller names the operation ("bind"); only the steps around the bind itself are named here.
  IoError last = win_error(WSAEADDRNOTAVAIL);
  for (ADDRINFOW* at = found; at != nullptr; at = at->ai_next) {
    SOCKET s = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
    if (s == INVALID_SOCKET) {
      last = step_error("socket", WSAGetLastError());
      continue;
    }
    auto fail = [&](std::string_view step) {
      last = step_error(step, WSAGetLastError());
      closesocket(s);
    };
    // Another program must not take the port from under us (Windows lets a second bind share it otherwise).
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (::bind(s, at->ai_addr, static_cast<int>(at->ai_addrlen)) != 0) {
      last = win_error(static_cast<DWORD>(WSAGetLastError()));
      closesocket(s);
      continue;
    }
    u_long non_blocking = 1;
    if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
      fail("non-blocking mode");
      continue;
    }
    // Without this a datagram sent to a closed port makes a later receive fail with a connection reset.
    BOOL report_resets = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &returned, nullptr, nullptr);
    sockaddr_storage bound{};
    int length = sizeof bound;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
      fail("getsockname");
      continue;
    }
    FreeAddrInfoW(found);
    return UdpSocket(static_cast<intptr_t>(s), socket_address::from_native(bound).port);
  }
  FreeAddrInfoW(found);
  return tl::unexpected(std::move(last));
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), local_port_(other.local_port_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) closesocket(socket_of(handle_));
    handle_ = std::exchange(other.handle_, -1);
    local_port_ = other.local_port_;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (handle_ != -1) closesocket(socket_of(handle_));
}

IoResult<std::optional<Received>> UdpSocket::receive(std::span<uint8_t> buffer) {
  int capacity = static_cast<int>(std::min<size_t>(buffer.size(), INT32_MAX));
  for (;;) {
    sockaddr_storage from{};
    int length = sizeof from;
    int n = recvfrom(socket_of(handle_), reinterpret_cast<char*>(buffer.data()), capacity, 0,
                     reinterpret_cast<sockaddr*>(&from), &length);
    if (n >= 0) return Received{.size_bytes = static_cast<size_t>(n), .from = socket_address::from_native(from)};
    int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK) return std::nullopt;
    // Cut to the buffer, as POSIX cuts it.
    if (code == WSAEMSGSIZE) {
      return Received{.size_bytes = static_cast<size_t>(capacity), .from = socket_address::from_native(from)};
    }
    // The report of an earlier datagram that found no listener is not a datagram.
    if (code == WSAECONNRESET || code == WSAENETRESET) continue;
    return tl::unexpected(step_error("receive", code));
  }
}

IoResult<void> UdpSocket::send_to(std::span<const uint8_t> payload, const SocketAddress& to) {
  sockaddr_storage native{};
  int length = socket_address::to_native(to, native);
  int n = sendto(socket_of(handle_), reinterpret_cast<const char*>(payload.data()),
                 static_cast<int>(payload.size()), 0, reinterpret_cast<sockaddr*>(&native), length);
  if (n == SOCKET_ERROR) return tl::unexpected(step_error("send", WSAGetLastError()));
  return {};
}

}  // namespace base
