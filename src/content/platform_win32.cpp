// The Win32 side of the content manager's platform module: the console's process list, the program's own path,
// the drive roots C: to Z:, child programs started with CreateProcessW and read through a pipe, and content.cfg
// replaced through a flushed temporary file and MoveFileExW. Paths are UTF-16 at every call.
#include "content/platform.h"
#include "content/platform_internal.h"

#include <windows.h>

#include <algorithm>
#include <thread>

#include <fmt/format.h>

#include "base/platform.h"
#include "base/system.h"
#include "base/win32.h"

namespace content::platform {

namespace {

using base::win32::widen;

base::IoError win_error(DWORD code) { return base::win32::error(code); }

base::IoError last_error() { return win_error(GetLastError()); }

struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  Handle() = default;
  explicit Handle(HANDLE handle) : h(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void close() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

// One argument quoted for the command line the child's C runtime splits again: backslashes are literal except
// before a quote, where they are doubled, and the quote itself is escaped.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The program to start: a name with a separator is taken as given; a bare name is looked up in the folders of PATH
// only (never the working folder), as is and with ".exe".
std::optional<std::wstring> locate(const std::string& program) {
  if (program.find_first_of("/\\:") != std::string::npos) return widen(program);
  std::optional<std::string> path = base::process_env()("PATH");
  if (!path) return std::nullopt;
  std::wstring wide_path = widen(*path);
  size_t start = 0;
  while (start <= wide_path.size()) {
    size_t end = wide_path.find(L';', start);
    if (end == std::wstring::npos) end = wide_path.size();
    std::wstring folder = wide_path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;
    for (const wchar_t* suffix : {L"", L".exe"}) {
      std::filesystem::path candidate = std::filesystem::path(folder) / (widen(program) + suffix);
      DWORD attributes = GetFileAttributesW(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return candidate.wstring();
      }
    }
  }
  return std::nullopt;
}

}  // namespace

bool owns_console() { return base::owns_console(); }

std::optional<std::filesystem::path> program_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    if (buffer.size() >= 32768) return std::nullopt;  // the longest path Windows has
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::filesystem::path> drive_roots() {
  std::vector<std::filesystem::path> roots;
  for (wchar_t letter = L'C'; letter <= L'Z'; ++letter) {
    // A drive exists when its root's metadata can be read; an empty card reader or a lost network drive cannot.
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(root, GetFileExInfoStandard, &data)) roots.emplace_back(root);
  }
  return roots;
}

base::IoResult<ChildOutput> run_child(const std::string& program, const std::vector<std::string>& args) {
  std::optional<std::wstring> exe = locate(program);
  if (!exe) return tl::unexpected(win_error(ERROR_FILE_NOT_FOUND));
  std::wstring line;
  append_quoted(line, *exe);
  for (const std::string& a : args) {
    line += L' ';
    append_quoted(line, widen(a));
  }

  SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                              .bInheritHandle = TRUE};
  Handle read_end, write_end;
  if (!CreatePipe(&read_end.h, &write_end.h, &inherit, 0)) return tl::unexpected(last_error());
  SetHandleInformation(read_end.h, HANDLE_FLAG_INHERIT, 0);
  Handle null_in{CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr)};
  Handle null_err{CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)};

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in.h;
  startup.hStdOutput = write_end.h;
  startup.hStdError = null_err.h;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(exe->c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                nullptr, &startup, &process);
  DWORD start_error = GetLastError();
  // The child holds its own ends now; ours must close so that the read sees the end of the pipe.
  write_end.close();
  null_in.close();
  null_err.close();
  if (!started) return tl::unexpected(win_error(start_error));
  Handle process_handle{process.hProcess};
  Handle thread_handle{process.hThread};

  ChildOutput result;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(read_end.h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    size_t room = MAX_CHILD_OUTPUT_BYTES - result.out.size();
    // Past the cap the rest is read and dropped, so the child is never stuck on a full pipe.
    result.out.append(buffer, std::min<size_t>(room, got));
  }
  WaitForSingleObject(process_handle.h, INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process_handle.h, &code)) return tl::unexpected(last_error());
  result.exit_code = static_cast<int>(code);
  return result;
}

base::IoResult<void> replace_file(const std::filesystem::path& link_or_file, std::string_view text,
                                  const BeforeRename& before_rename) {
  std::filesystem::path path = follow_links(link_or_file);
  // A file we may not write is refused as a plain write would refuse it, though the rename might go through.
  if (DWORD attributes = GetFileAttributesW(path.c_str());
      attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return tl::unexpected(win_error(ERROR_ACCESS_DENIED));
    Handle probe{CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (probe.h == INVALID_HANDLE_VALUE) return tl::unexpected(last_error());
  }
  remove_stale_temporaries(path);
  // A new file beside the target, under a name no other writer takes: CREATE_NEW fails on an existing one.
  std::filesystem::path temporary;
  Handle file;
  for (unsigned attempt = 0; attempt < 100 && file.h == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = path;
    temporary += fmt::format(".tmp.{}.{}", GetCurrentProcessId(), attempt);
    file.h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return tl::unexpected(last_error());
  }
  if (file.h == INVALID_HANDLE_VALUE) return tl::unexpected(last_error());
  auto fail = [&](DWORD code) -> base::IoResult<void> {
    file.close();
    DeleteFileW(temporary.c_str());
    return tl::unexpected(win_error(code));
  };
  size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
    if (!WriteFile(file.h, text.data() + done, want, &n, nullptr)) return fail(GetLastError());
    done += n;
  }
  if (!FlushFileBuffers(file.h)) return fail(GetLastError());
  file.close();
  if (before_rename) before_rename(temporary);
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFileW(temporary.c_str());
    return tl::unexpected(win_error(code));
  }
  return {};
}

}  // namespace content::platform
