// The decisions of the web installer's road (unit StubSetup), as functions of
// their inputs: the question, the no-connection message, how the road ended,
// the agent file a web installer leaves. StubSetupWeb.cpp carries them out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/StubSetupCore.h"

namespace vk {

// The error text of a user who said No to the download: nothing is shown.
inline constexpr char kDownloadRefused[] = "!";

// "s11" with every "<SIZE>" replaced by the package's download size in MB;
// a size that is no number counts as 0.
std::string DownloadQuestionText(std::string_view s11, std::string_view downloadSize);
// "s12", and after "<P><P>" the system's text when there is one.
std::string NoConnectionText(std::string_view s12, std::string_view systemText);
// How the web road ended for an error text that is not empty.
SetupOutcome WebSetupFailure(std::string_view error);

// Whether the setup file beside the launcher stands in for the download.
bool UseSetupBeside(bool alwaysDownload, bool setupBesideExists);


}  // namespace vk
