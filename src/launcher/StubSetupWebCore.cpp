/*
 * Turns the web installer's inputs into its texts and decisions: the size question, the
 * no-connection message, the outcome for an error text, and whether a setup file beside the
 * launcher replaces the download.
 */
#include "launcher/StubSetupWebCore.h"

#include "system/UtilsText.h"

namespace vk {

std::string DownloadQuestionText(std::string_view s11, std::string_view downloadSize) {
  // 64-bit: a setup above 2 GB is no negative size.
  const int64_t size = DecimalToInt64(downloadSize, 0);
  return ReplaceAll(s11, "<SIZE>", FormatMB(static_cast<double>(size)));
}

std::string NoConnectionText(std::string_view s12, std::string_view systemText) {
  std::string text(s12);
  if (!systemText.empty()) text += "<P><P>" + std::string(systemText);
  return text;
}

SetupOutcome WebSetupFailure(std::string_view error) {
  // Only the exact refusal marker counts as the user's No; any other text is a fault.
  return error == kDownloadRefused ? SetupOutcome::UserDeclined : SetupOutcome::Fault;
}

bool UseSetupBeside(bool alwaysDownload, bool setupBesideExists) { return !alwaysDownload && setupBesideExists; }

}  // namespace vk
