// The agent log: a plain text file beside the launcher, apart from the debug
// log, written only by agent copies whose package asks for it. The agent and
// its "X_" copy append to the same file; the thread id tells them apart.
// The same unit relays notifications to a window another program registered,
// and is the progress sink that drives the main window's two bars.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "package/AgentLogCore.h"

namespace vk {

// Set once at start-up: the own package is an agent package with AgentLog set.
void SetAgentLogEnabled(bool enabled);
bool AgentLogEnabled();

// The launcher's folder + "X_" + its file name (no second "X_" when the name
// already starts with it) with the extension ".log"; computed once.
std::string AgentLogPath();
// The text between thread id and message; three blanks until replaced.
void SetAgentLogIndent(std::string_view indent);
// Appends one line when the log is enabled; a line that cannot be written is lost.
void WriteAgentLog(std::string_view message);

// The reply channel: set when another program registers its window and
// message (wm_LocalMsg). Notify posts (code, value) there; without a
// registered window and message it does nothing.
void SetNotifyTarget(uintptr_t window, uint32_t message);
void Notify(int code, intptr_t value);

// The main window's file bar and activity bar (window handles; 0 for none).
void SetProgressBars(uintptr_t fileBar, uintptr_t activityBar);
// The progress sink (the text is not shown). Kind 0: file bar range
// 0..maximum (the 32-bit range, so large packages do not wrap), position and
// step as given, activity bar 0..5 at 0 with step 1. Kind 1: the file bar
// steps once and the activity bar moves on (1, 2, 3, 4, 5, 0, ...); the bars
// show the steps at most every 50 ms and at the end of the range
// (ProgressShown). Other kinds do nothing.
void ExtractProgress(int kind, int reserved, uint32_t maximum, const char* text, int step, int position);
// Shows the steps the bars have not shown yet; called before the launcher
// waits, so the window never stands still behind the extraction.
void ShowExtractProgress();
using ProgressProc = void (*)(int kind, int reserved, uint32_t maximum, const char* text, int step, int position);

}  // namespace vk
