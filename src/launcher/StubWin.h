// The choice of run mode and its carrying out.
#pragma once

namespace vk {

// Looks for the windows that decide the role (own class, running X_ copy),
// takes the role that RunMode chooses and, for a plain agent, hands its
// control switches on. Returns when the role's work is done.
void DoRunStubWin();

}  // namespace vk
