// The pure side of unit ExecPipe: the command line it starts and the text it
// reports when the start fails.
#pragma once
#include <string>
#include <string_view>

namespace vk {

// The longest command line the system starts.
inline constexpr size_t kMaxCommandLine = 32766;

// program, quoted when it holds a blank and no quote yet, then " " and params
// when there are any.
std::string CaptureCommandLine(std::string_view program, std::string_view params);

// The error text of a failed start: the command line's first 256 characters,
// " --- " and the system's error text; a command line above kMaxCommandLine
// is reported as too long instead.
std::string StartFailureText(std::string_view commandLine, std::string_view errorText);

}  // namespace vk
