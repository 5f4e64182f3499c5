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
  return error == kDownloadRefused ? SetupOutcome::UserDeclined : SetupOutcome::Fault;
}

bool UseSetupBeside(bool alwaysDownload, bool setupBesideExists) { return !alwaysDownload && setupBesideExists; }

std::string AgentFileImage(std::string image, uint64_t packageEnd) {
  // An end pointer of 0 is one the packer did not set (an unsigned setup).
  if (packageEnd > 0 && packageEnd < image.size() && image.size() - packageEnd < 10000) image.resize(packageEnd);
  if (image.size() > 5) image[image.size() - 5] = 1;
  return image;
}

}  // namespace vk
