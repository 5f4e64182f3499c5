#include "update/VMsgBoxWait.h"

#include <windows.h>

#include <stdexcept>

#include "system/MessagePump.h"
#include "system/VDebugCore.h"

namespace vk {

namespace {
// The pump's process-wide state: the exception a window procedure left behind.
struct PumpState {
  std::exception_ptr keptError;
};
PumpState& State() {
  static PumpState state;
  return state;
}

void LogError(std::exception_ptr error, std::string_view method) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    LogErrorRecord(e, method);
  } catch (...) {
    LogErrorRecord(std::runtime_error("unknown exception"), method);
  }
}

int64_t NowMs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so the multiplication cannot overflow.
  return now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency;
}
}  // namespace

void KeepDispatchError(std::exception_ptr error) noexcept {
  PumpState& state = State();
  // A second error before the pump ran (a nested dispatch): log the first now.
  if (state.keptError) {
    try {
      LogKeptDispatchError("YieldX");
    } catch (...) {
    }
  }
  state.keptError = error;
}

void LogKeptDispatchError(std::string_view method) {
  std::exception_ptr error = State().keptError;
  State().keptError = nullptr;
  if (error) LogError(error, method);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit belongs to the message loop we were called from: put it back.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    try {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } catch (...) {
      LogError(std::current_exception(), "YieldX");
    }
    LogKeptDispatchError("YieldX");
  }
}

void PumpMessagesWhenDue() {
  static int64_t last = 0;
  const int64_t now = NowMs();
  if (now - last < kLivelyPumpMs) return;
  last = now;
  PumpMessages();
}

void YieldX(uint32_t sleepMs) {
  PumpMessages();
  Sleep(sleepMs);
}

void InstallMessagePump() { SetMessagePump({.pump = PumpMessages, .waitFor = YieldFor}); }

uint32_t YieldSlice(uint32_t sliceMs, uint32_t durationMs) {
  if (sliceMs != 0) return sliceMs;
  uint32_t tenth = durationMs / 10;
  return tenth < 1 ? 1 : tenth > 25 ? 25 : tenth;
}

void YieldFor(uint32_t sliceMs, uint32_t durationMs) {
  const uint32_t slice = YieldSlice(sliceMs, durationMs);
  const int64_t start = NowMs();
  do {
    YieldX(slice);
  } while (NowMs() - start < static_cast<int64_t>(durationMs));
}

}  // namespace vk
