// The registry query, with a Win32 and a POSIX side. The Win32 side starts reg.exe from the
// system folder by its full path (never one found in the working folder or on PATH), reads both of its pipes
// on their own threads so that neither can fill up and stall it, and ends it after REG_TIMEOUT.
#include "content/registry_query.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <thread>

#include "base/win32.h"
#endif

namespace content::platform {

#ifdef _WIN32

namespace {

using base::win32::widen;

// Reads a pipe to its end; keeps at most REG_OUTPUT_MAX_BYTES and drops the rest so the child never blocks.
void drain(HANDLE pipe, std::string* out) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    size_t room = REG_OUTPUT_MAX_BYTES - std::min(out->size(), REG_OUTPUT_MAX_BYTES);
    out->append(buffer, std::min<size_t>(got, room));
  }
}

}  // namespace

std::optional<std::string> reg_query(std::string_view key, std::string_view value) {
  wchar_t system_dir[MAX_PATH];
  UINT n = GetSystemDirectoryW(system_dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  std::wstring program = std::wstring(system_dir, n) + L"\\reg.exe";
  // The arguments are fixed texts without quotes; each is quoted whole.
  std::wstring command = L"\"" + program + L"\" query \"" + widen(key) + L"\" /v \"" + widen(value) + L"\"";

  SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                              .bInheritHandle = TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return std::nullopt;
  if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
    CloseHandle(out_read);
    CloseHandle(out_write);
    return std::nullopt;
  }
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                system_dir, &startup, &process);
  // The child holds its own ends now; ours must close so the reads see the end of the pipes.
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
  if (!started) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    return std::nullopt;
  }
  std::string out, err;
  std::thread out_thread(drain, out_read, &out);
  std::thread err_thread(drain, err_read, &err);
  DWORD waited = WaitForSingleObject(process.hProcess, static_cast<DWORD>(REG_TIMEOUT.count() * 1000));
  bool finished = waited == WAIT_OBJECT_0;
  if (!finished) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  out_thread.join();
  err_thread.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!finished) return std::nullopt;
  return out;
}

#else

std::optional<std::string> reg_query(std::string_view, std::string_view) { return std::nullopt; }

#endif

}  // namespace content::platform
