// Unit ExecPipe: runs a console command with its standard input, output and
// error connected to pipes and collects what it writes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// Called with every chunk read (already in the ANSI code page); setting
// cancel ends the program.
using OutputHook = void (*)(void* hookData, std::string_view chunk, bool& cancel);

// Runs program (quoted when it holds a blank) with params at idle priority,
// window shown as showCmd. outText and errText receive its standard output
// and error converted from the OEM to the ANSI code page; after it has ended,
// waits afterExitMs with messages processed and collects what is left.
// Returns true when its exit code is 0. When it cannot be started: false,
// exitCode 21 and the reason in errText.
bool RunAndCapture(std::string_view program, std::string_view params, int showCmd, OutputHook outputHook,
                   void* hookData, uint32_t afterExitMs, std::string& errText, std::string& outText,
                   uint32_t& exitCode);

}  // namespace vk
