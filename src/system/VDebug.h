// The debug log's Win32 side: the sinks behind the log stream. At start-up,
// before any other unit logs, the stream is bound to the delivery routine
// below; which sinks it feeds is fixed at build time by VK_LOG_CHANNEL:
//   0 the viewer window (shipped), 1 the debug file, 2 both, 3 and more none.
// The viewer is an outside program that owns a top-level window of class
// kDebugViewerClass; each piece reaches it as a global atom in the registered
// message kDebugViewerMessage (wParam kDebugSourceId, lParam the atom).
#pragma once
#include <string_view>

namespace vk {

inline constexpr char kDebugViewerClass[] = ".VDebug.";
inline constexpr char kDebugViewerMessage[] = ".V_DebugMsg.";
inline constexpr unsigned kDebugSourceId = 1;
inline constexpr char kDebugFilePath[] = "C:\\ProgramData\\_vdebug.txt";

#ifndef VK_LOG_CHANNEL
#define VK_LOG_CHANNEL 0
#endif
inline constexpr unsigned kLogChannel = VK_LOG_CHANNEL;

// Runs once at start-up on its own; calling it again does nothing.
void InstallDebugLog();

// The sink routine for one piece under a given channel mode (the delivery uses
// kLogChannel; tests pass others). Never raises.
void RunDebugSinks(std::string_view piece, unsigned channelMode);

}  // namespace vk
