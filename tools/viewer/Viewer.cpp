// vorkit-viewer: follows the debug log of running launchers. It owns the
// top-level window that launchers send their log pieces to and prints every
// piece to standard output exactly as it arrives.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/VDebug.h"
#include "system/WinOwners.h"

namespace {

const char kUsage[] =
    "usage: vorkit-viewer [options] [--run PROGRAM [ARGUMENTS...]]\n"
    "Owns the debug viewer window and prints every log piece it receives to\n"
    "standard output, unchanged.\n"
    "  --frame             write each piece as <length>:<bytes><LF>\n"
    "  --ready-event NAME  signal the named event once the window exists\n"
    "  --stop-event NAME   end when the named event is signalled\n"
    "  --quit-after-ms N   end after N milliseconds\n"
    "  --run PROGRAM ...   start PROGRAM once the window exists and end when it\n"
    "                      ends; its exit code goes to standard error as\n"
    "                      \"exit code: N\" and becomes the viewer's own\n"
    "The viewer also ends when its window is closed (WM_CLOSE).\n";

// Empty event names and an empty run line leave those features off; quitAfterMs stays INFINITE
// unless --quit-after-ms is given, and then the loop waits with no deadline.
struct Options {
  bool frame = false;
  std::string readyEvent, stopEvent, run;
  DWORD quitAfterMs = INFINITE;
};

// A Windows command-line argument, quoted when it needs to be.
std::string QuoteArgument(const std::string& arg) {
  // An argument with no space, tab or quote passes through unchanged. An empty argument still gets
  // quotes, so it is not dropped from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote. A run of n backslashes followed by a quote becomes
    // 2n+1 backslashes, so the quote stays literal: x\"y becomes x\\\"y. Anywhere else the run is
    // copied as it is.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// Returns false on an unknown argument, or when an option that needs a value comes last. --help is
// unknown here too, and main relies on that to print the usage text.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--frame") {
      options.frame = true;
    } else if (arg == "--ready-event" && hasValue) {
      options.readyEvent = argv[++i];
    } else if (arg == "--stop-event" && hasValue) {
      options.stopEvent = argv[++i];
    } else if (arg == "--quit-after-ms" && hasValue) {
      // strtoul gives 0 for text that is not a number, so a bad value makes the loop end at once.
      // A value equal to INFINITE means no deadline.
      options.quitAfterMs = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--run" && hasValue) {
      // --run takes every argument that follows it, quoted and joined with spaces into one command
      // line, so any options after it belong to the program.
      for (++i; i < argc; ++i) options.run += (options.run.empty() ? "" : " ") + QuoteArgument(argv[i]);
    } else {
      return false;
    }
  }
  return true;
}

// The viewer window; its procedure forwards to the object in the user data.
class ViewerWindow {
public:
  explicit ViewerWindow(bool frame) : frame_(frame) {}

  // The window class name and the registered message name let launchers find this window and agree
  // on the piece message. No WS_VISIBLE flag is set and ShowWindow is never called, so the window
  // stays hidden.
  bool Create() {
    pieceMessage_ = RegisterWindowMessageA(vk::kDebugViewerMessage);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewerWindow::Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = vk::kDebugViewerClass;
    if (!pieceMessage_ || !RegisterClassA(&wc)) return false;
    window_ = CreateWindowA(vk::kDebugViewerClass, "Vorkit debug log", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 400, 200, nullptr, nullptr, wc.hInstance, this);
    return window_ != nullptr;
  }

  bool closed() const { return closed_; }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // lpCreateParams carries the this pointer passed to CreateWindowA. Messages that arrive
      // while the user data is still null go to DefWindowProcA.
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self) {
      LRESULT result = 0;
      if (self->Handle(message, wParam, lParam, result)) return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  bool Handle(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    // lParam is a global atom whose name is the piece text. The result 1 goes back to the sender.
    if (message == pieceMessage_) {
      Print(static_cast<ATOM>(lParam));
      result = 1;
      return true;
    }
    // WM_CLOSE reaches DefWindowProcA, which destroys the window. This handler then sets closed_
    // and posts WM_QUIT, so RunLoop ends.
    if (message == WM_DESTROY) {
      closed_ = true;
      PostQuitMessage(0);
      return true;
    }
    return false;
  }

  void Print(ATOM atom) {
    char text[256];  // a global atom holds at most 255 characters
    // An unknown atom gives length 0. It prints nothing in plain mode and "0:" plus LF in frame
    // mode. A piece "ok" followed by CR LF is framed as "4:ok", then CR LF LF.
    UINT length = GlobalGetAtomNameA(atom, text, sizeof text);
    if (frame_) std::fprintf(stdout, "%u:", length);
    std::fwrite(text, 1, length, stdout);
    if (frame_) std::fputc('\n', stdout);
    // Flushing each piece makes it visible at once, even through a pipe.
    std::fflush(stdout);
  }

  bool frame_;
  UINT pieceMessage_ = 0;
  HWND window_ = nullptr;
  bool closed_ = false;
};

// Handles window messages (among them the pieces, which other processes send)
// until the window closes, an awaited handle is signalled or time runs out.
// Returns the index of the signalled handle, or -1.
int RunLoop(const std::vector<HANDLE>& awaited, DWORD quitAfterMs, const ViewerWindow& window) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD timeout = INFINITE;
    if (quitAfterMs != INFINITE) {
      // The unsigned subtraction keeps the elapsed time correct when GetTickCount wraps around.
      DWORD elapsed = GetTickCount() - start;
      if (elapsed >= quitAfterMs) return -1;
      timeout = quitAfterMs - elapsed;
    }
    DWORD count = static_cast<DWORD>(awaited.size());
    DWORD woke = MsgWaitForMultipleObjects(count, awaited.data(), FALSE, timeout, QS_ALLINPUT);
    // WAIT_OBJECT_0+count means messages are waiting, and the code falls through to pump them.
    // With no awaited handles, count is 0, so only messages or the timeout wake the loop.
    if (woke < WAIT_OBJECT_0 + count) return static_cast<int>(woke - WAIT_OBJECT_0);
    if (woke == WAIT_TIMEOUT) return -1;
    if (woke == WAIT_FAILED) return -1;
    MSG msg;
    // Every queued message is pumped before the next wait, because a QS_ALLINPUT wait wakes only
    // for input that is new since the last check.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return -1;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (window.closed()) return -1;
  }
}

// Pieces still queued when the viewer is told to end are printed first.
void DrainMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Messages sent from other processes are delivered inside PeekMessageA itself; posted ones go
    // through DispatchMessageA. Anything after WM_QUIT stays unprinted.
    if (msg.message == WM_QUIT) break;
    DispatchMessageA(&msg);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    // Only a first argument of --help prints the usage to standard output and returns 0; every
    // other parse failure prints it to standard error and returns 2.
    std::fputs(kUsage, argc > 1 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc > 1 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  // Pieces carry their own CR LF; text mode would add a CR to each.
  _setmode(_fileno(stdout), _O_BINARY);

  ViewerWindow window(options.frame);
  if (!window.Create()) {
    std::fprintf(stderr, "vorkit-viewer: cannot create the viewer window (error %lu)\n", GetLastError());
    return 1;
  }

  std::vector<HANDLE> awaited;
  vk::WinHandle stopEvent;
  if (!options.stopEvent.empty()) {
    // CreateEventA opens the event if it already exists, so the viewer and the signaller may start
    // in either order. Because it is manual-reset, the event stays signalled once set.
    stopEvent.Reset(CreateEventA(nullptr, TRUE, FALSE, options.stopEvent.c_str()));
    if (!stopEvent) {
      std::fprintf(stderr, "vorkit-viewer: cannot open event %s\n", options.stopEvent.c_str());
      return 1;
    }
    awaited.push_back(stopEvent.Get());
  }
  if (!options.readyEvent.empty()) {
    // The event is set only after the window exists, so a waiter can send pieces right away.
    // Failing to create it is ignored.
    vk::WinHandle ready(CreateEventA(nullptr, TRUE, FALSE, options.readyEvent.c_str()));
    if (ready) SetEvent(ready.Get());
  }

  vk::WinHandle process;
  if (!options.run.empty()) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> commandLine(options.run.begin(), options.run.end());
    commandLine.push_back('\0');
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      std::fprintf(stderr, "vorkit-viewer: cannot start %s (error %lu)\n", options.run.c_str(), GetLastError());
      return 1;
    }
    // The thread handle closes at the end of this scope. Only the process handle is kept, to await
    // the program and read its exit code.
    vk::WinHandle thread(pi.hThread);
    process.Reset(pi.hProcess);
    awaited.push_back(process.Get());
  }

  RunLoop(awaited, options.quitAfterMs, window);
  DrainMessages();

  int exitCode = 0;
  if (process) {
    DWORD code = 0;
    // This zero-timeout wait only polls. If the program is still running after a timeout or a stop
    // event, GetExitCodeProcess reports STILL_ACTIVE and the viewer returns 0. A program that
    // really exits with that value is treated the same way.
    WaitForSingleObject(process.Get(), 0);
    GetExitCodeProcess(process.Get(), &code);
    if (code != STILL_ACTIVE) {
      std::fprintf(stderr, "exit code: %lu\n", code);
      exitCode = static_cast<int>(code);
    }
  }
  std::fflush(stdout);
  return exitCode;
}
