// The platform side of install discovery: one registry value read through the system's own `reg` program.
// On systems without a registry there is nothing to read.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace content::platform {

// A `reg` that does not finish in this time is ended, and its output is not used.
inline constexpr std::chrono::seconds REG_TIMEOUT{10};
// More output than this is not a registry value: the rest is read and dropped.
inline constexpr size_t REG_OUTPUT_MAX_BYTES = 64 * 1024;

// Runs "<system folder>\reg.exe query <key> /v <value>" with no input and gives its standard output, read
// together with its standard error until it exits; none when it cannot be started, when it runs past
// REG_TIMEOUT, and always on systems without a registry. `key` and `value` are the caller's fixed texts.
std::optional<std::string> reg_query(std::string_view key, std::string_view value);

}  // namespace content::platform
