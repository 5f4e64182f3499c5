/*
 * Keeps the one installed pump in a function-local static; until one is installed,
 * PumpWaitingMessages does nothing and WaitPumping sleeps the whole duration.
 */
#include "system/MessagePump.h"

#include <windows.h>

namespace vk {

namespace {
MessagePump& Installed() {
  static MessagePump pump;
  return pump;
}
}  // namespace

void SetMessagePump(const MessagePump& pump) { Installed() = pump; }

void PumpWaitingMessages() {
  if (Installed().pump) Installed().pump();
}

void WaitPumping(uint32_t sliceMs, uint32_t durationMs) {
  if (Installed().waitFor)
    Installed().waitFor(sliceMs, durationMs);
  else
    Sleep(durationMs);
}

}  // namespace vk
