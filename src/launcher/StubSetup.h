// The setup road (unit StubSetup): from the main window's first timer tick to
// the end of the setup engine. The decisions live in StubSetupCore.h.
#pragma once
#include <windows.h>

#include <string>

#include "launcher/StubSetupCore.h"
#include "package/PackX.h"

namespace vk {

// The whole setup on the first timer tick: kills the timer, extracts the own
// package (or the first disk file "/SpanDiskFName1=" names), runs the engine,
// removes the work directory and ends the message loop. The launcher's exit
// code is set on the way (SetupExitCode).
void StartSetup();

// Extracts packagePath into workDir (or an alternative work directory on a
// roomier drive), runs the program its run entry names with the launcher's
// command line for engines, waits for it and its windows. agentName names an
// agent copy of the launcher to leave in the folder (empty for none);
// extraParams go on the engine's command line. Sets the launcher's exit code.
// True when the engine took its token.
bool ExtractAndRunEngine(const std::string& workDir, const std::string& packagePath, const std::string& agentName,
                         bool foregroundOp, const std::string& extraParams);

// The launcher itself as the product's agent, left in the work folder for
// the setup to install (CreateAgent).
void WriteAgentFile(const std::string& workDir, const std::string& agentName);

// A web installer's setup (StubSetupWeb.cpp): leaves the agent copy named
// agentName (when not empty) in the work directory and runs the setup file of
// the download list, the one beside the launcher unless the package says to
// always download.
void RunWebInstaller(const std::string& workDir, const std::string& agentName);
// Takes fileName from location (a folder, or an HTTP location: then it is
// downloaded into the temporary folder, after the question when the package
// asks and a check of the connection), checks that it carries this product's
// token, extracts and runs it, and deletes what was downloaded. Sets the exit
// code; an error shows its box unless the run is hidden.
void DownloadAndRunSetup(const std::string& workDir, const std::string& location, const std::string& fileName);

// The space notice for the drive of workDir; true to go on (also when there
// was nothing to ask).
bool ConfirmTempSpace(const std::string& workDir, const TGFileInfo& reader);
// Whether dir exists and its drive has more free bytes than the package needs there.
bool HasRoomInDir(const std::string& dir, const std::string& packagePath);
// The registry's "ForcePrompt" for disk sets.
bool ReadForcePrompt();

// Starts the program: its full path as the application name, the command
// line as given, shown with the show command. The process handle, or null
// (then GetLastError tells why).
HANDLE RunProgram(const EngineCommand& command, int show);
// Waits with messages processed, in 500 ms steps, until the process has ended
// (at least 500 ms). A null handle returns after the first step.
void WaitForExit(HANDLE process);

// A CD-spanned start: copies the launcher into the work directory as "Y_" +
// its name and starts that copy with the span switches; the caller then ends.
void RunFromTempCopy();

}  // namespace vk
