// What is fixed between a running auto-update agent and the product (or tool)
// that controls it: message numbers, agent commands and notification codes.
// Portable: the products and our tools include it too.
#pragma once
#include <cstdint>

namespace vk {

constexpr unsigned kWmUser = 0x400;

// Messages to the agent window; fixed offsets from WM_USER, never registered.
constexpr unsigned wm_ShutDown = kWmUser + 99;   // wParam n: quit after n more ticks
constexpr unsigned wm_LocalMsg = kWmUser + 100;  // wParam window, lParam message: the reply channel
constexpr unsigned wm_AgentMsg = kWmUser + 101;  // wParam command, lParam value; result: the answer
// Products compiled long ago post these very numbers.
static_assert(wm_ShutDown == 0x463 && wm_LocalMsg == 0x464 && wm_AgentMsg == 0x465);

// Agent commands (wParam of wm_AgentMsg).
enum AgentCommand : int {
  kCmdReadVersionOriginal = 4,
  kCmdReadVersionNew = 5,
  kCmdAgentState = 7,
  kCmdReadProbeSecondsInterval = 8,
  kCmdReadReAskSecondsInterval = 9,
  kCmdReadProbeSecondsLast = 10,
  kCmdReadReAskSecondsLast = 11,
  kCmdWriteProbeSecondsInterval = 12,
  kCmdWriteReAskSecondsInterval = 13,
  kCmdWriteProbeSecondsLast = 14,
  kCmdWriteReAskSecondsLast = 15,
  kCmdTransientFirst = 20,  // 20..25: transient override 1..6 := low byte of value
  kCmdTransientLast = 25,
  kCmdSetRemainingTicks = 30,
  kCmdFireNow = 31,
  kCmdDownloadInfoOnly = 32,
};

// Agent states answered to kCmdAgentState.
enum AgentState : int {
  kStateIdle = 0,
  kStateFetchingInfo = 1,
  kStateFetchingUpdate = 2,
  kStateRunningUpdate = 3,
};

// Notification codes posted through the reply channel (wParam code, lParam value).
enum NotifyCode : int {
  kNotifyInfoDownload = 40,    // value 1 begin, 2 end
  kNotifyUpdateDownload = 41,  // value 1 begin, 2 end
  kNotifyUpdateRun = 42,       // value 1 begin, 2 end
  kNotifyLoopEnded = 43,       // value 0
  kNotifyAgentWindow = 50,     // value: the agent's window handle
  kNotifyAgentMsgNumber = 51,  // value: wm_AgentMsg
};
constexpr int kNotifyBegin = 1;
constexpr int kNotifyEnd = 2;

}  // namespace vk
