// The agent log: a plain text file beside the launcher, apart from the debug
// log, written only by agent copies whose package asks for it. The agent and
// its "X_" copy append to the same file; the thread id tells them apart.
#pragma once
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

}  // namespace vk
