// Keeping the caller's windows alive while a system unit waits or walks a
// large tree. Long work runs inside a message dispatch on the launcher's one
// thread; the dialog layer owns the message pump and installs it here at
// start-up, so that the system units never reach up to it. Until then waits
// only sleep and nothing is pumped.
#pragma once
#include <cstdint>

namespace vk {

struct MessagePump {
  void (*pump)() = nullptr;  // dispatches every waiting message
  // Pumps in slices of sliceMs (0: the pump's choice) until durationMs have passed.
  void (*waitFor)(uint32_t sliceMs, uint32_t durationMs) = nullptr;
};
void SetMessagePump(const MessagePump& pump);

void PumpWaitingMessages();
void WaitPumping(uint32_t sliceMs, uint32_t durationMs);

}  // namespace vk
