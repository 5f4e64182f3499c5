#include "system/ExecPipe.h"

#include <windows.h>

#include <vector>

#include "system/ExecPipeCore.h"
#include "system/UtilsLastError.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"
#include "system/MessagePump.h"

namespace vk {

namespace {

constexpr DWORD kReadChunk = 30000;
// Large enough that a busy writer rarely waits for us between two rounds.
constexpr DWORD kPipeSize = 65536;
constexpr uint32_t kStartFailedExitCode = 21;
constexpr UINT kCancelledExitCode = 255;

struct Pipe {
  WinHandle read, write;
};

// A pipe whose child end (childReads: the read end) is inherited; our end
// is not, so the child does not keep it open.
bool MakePipe(Pipe& pipe, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(pipe.read.Receive(), pipe.write.Receive(), &inherit, kPipeSize)) return false;
  HANDLE ours = childReads ? pipe.write.Get() : pipe.read.Get();
  return SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0) != FALSE;
}

struct Capture {
  OutputHook hook;
  void* hookData;
  bool cancel = false;
  std::vector<char> raw = std::vector<char>(kReadChunk);
  std::vector<char> ansi = std::vector<char>(kReadChunk);
};

// Reads one chunk of what waits in the pipe into target. Returns true when
// more is waiting than was read.
bool DrainOnce(HANDLE pipe, std::string& target, Capture& capture) {
  DWORD waiting = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return false;
  DWORD got = 0;
  if (!ReadFile(pipe, capture.raw.data(), waiting < kReadChunk ? waiting : kReadChunk, &got, nullptr) || got == 0) {
    return false;
  }
  // Console programs write in the OEM code page. Every byte is kept: a NUL
  // in the output must not cut off the rest of the chunk.
  OemToCharBuffA(capture.raw.data(), capture.ansi.data(), got);
  std::string_view text(capture.ansi.data(), got);
  target.append(text);
  if (capture.hook) capture.hook(capture.hookData, text, capture.cancel);
  return got < waiting;
}

// Everything that waits in the pipe, chunk by chunk.
void DrainAll(HANDLE pipe, std::string& target, Capture& capture) {
  while (DrainOnce(pipe, target, capture)) {
  }
}

}  // namespace

bool RunAndCapture(std::string_view program, std::string_view params, int showCmd, OutputHook outputHook,
                   void* hookData, uint32_t afterExitMs, std::string& errText, std::string& outText,
                   uint32_t& exitCode) {
  errText.clear();
  outText.clear();
  exitCode = kStartFailedExitCode;
  std::string commandLine = CaptureCommandLine(program, params);
  Capture capture{outputHook, hookData};

  Pipe input, output, error;
  PROCESS_INFORMATION started{};
  bool ok = commandLine.size() <= kMaxCommandLine && MakePipe(input, true) && MakePipe(output, false) &&
            MakePipe(error, false);
  if (ok) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK | STARTF_USESTDHANDLES;
    startup.wShowWindow = static_cast<WORD>(showCmd);
    startup.hStdInput = input.read.Get();
    startup.hStdOutput = output.write.Get();
    startup.hStdError = error.write.Get();
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, IDLE_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started) != FALSE;
  }
  if (!ok) {
    errText = StartFailureText(commandLine, LastErrorText());
    LogLine(" RunAndCapture() --- " + errText);
    if (outputHook) outputHook(hookData, errText + "\r\n", capture.cancel);
    return false;
  }
  WinHandle process(started.hProcess), thread(started.hThread);
  // The child holds its ends now. Closing ours of its input gives it end of
  // file at once, so a program that reads its input cannot wait for ever.
  input.read.Reset();
  input.write.Reset();
  output.write.Reset();
  error.write.Reset();

  DWORD slice = outputHook ? 1 : 100;
  bool more = false;
  bool terminated = false;
  for (;;) {
    if (!outText.empty() && slice > 10) slice -= 10;
    // Data left behind last round is collected without waiting.
    DWORD waited = WaitForSingleObject(process.Get(), more ? 0 : slice);
    bool moreOut = DrainOnce(output.read.Get(), outText, capture);
    bool moreErr = DrainOnce(error.read.Get(), errText, capture);
    more = moreOut || moreErr;
    if (capture.cancel && !terminated) terminated = TerminateProcess(process.Get(), kCancelledExitCode) != FALSE;
    DWORD code = 0;
    if (GetExitCodeProcess(process.Get(), &code)) exitCode = code;
    // The wait, not the exit code, tells whether the program still runs: a
    // program may end with the code that means "still active".
    if (waited != WAIT_TIMEOUT && !more) break;
  }

  WaitPumping(0, afterExitMs);
  DrainAll(output.read.Get(), outText, capture);
  DrainAll(error.read.Get(), errText, capture);
  return exitCode == 0;
}

}  // namespace vk
