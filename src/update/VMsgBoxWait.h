// Message-pumping waits (unit VMsgBox). Long work runs inside a message
// dispatch on the one thread of the launcher; it calls these to keep its
// windows painting and their timers running.
#pragma once
#include <cstdint>
#include <exception>
#include <string_view>

namespace vk {

// Dispatches every waiting message of the thread. A quit message is left in
// the queue for the message loop that owns it.
void PumpMessages();
// PumpMessages when at least kLivelyPumpMs have passed since this did the
// last time. For loops that run through thousands of pieces a second: under
// Wine every look into the queue costs a call to the server, and a window
// pumped a hundred times a second is as alive as one pumped every piece.
inline constexpr uint32_t kLivelyPumpMs = 10;
void PumpMessagesWhenDue();
// PumpMessages, then sleeps sleepMs.
void YieldX(uint32_t sleepMs);
// Calls YieldX(slice) at least once and again until durationMs have passed on
// the high-resolution clock.
void YieldFor(uint32_t sliceMs, uint32_t durationMs);
// Hands PumpMessages and YieldFor to the system units (MessagePump.h); part
// of the launcher's start-up.
void InstallMessagePump();
// The slice YieldFor uses: sliceMs, or for 0 a tenth of the duration held to 1..25.
uint32_t YieldSlice(uint32_t sliceMs, uint32_t durationMs);

// C++ exceptions cannot unwind through the system's message dispatch, so a
// window procedure runs its body through GuardDispatch: an exception is kept,
// the procedure returns failed, and the pump that dispatched the message
// writes the exception to the log.
void KeepDispatchError(std::exception_ptr error) noexcept;
// Writes a kept exception (if any) as an error record of method and forgets it.
// YieldX does this after every message; other message loops may do the same.
void LogKeptDispatchError(std::string_view method);

template <class Body, class Result>
Result GuardDispatch(Body&& body, Result failed) noexcept {
  try {
    return body();
  } catch (...) {
    KeepDispatchError(std::current_exception());
    return failed;
  }
}

}  // namespace vk
