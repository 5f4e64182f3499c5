/*
 * Helpers that the WinINet download code calls: the name shown, the URL to open, the chunk size,
 * the partial file's name, the progress bar's range and units, and the final verdict. Lengths
 * below zero mean unknown throughout, and every int32_t handed to the bar is clamped to
 * 0..INT32_MAX. JudgeDownload turns the read loop's DownloadEnd into the error text and the choice
 * to keep the partial file.
 */
#include "update/InetHTTPCore.h"

#include <algorithm>
#include <climits>

#include "system/UtilsText.h"

namespace vk {

namespace {

// Announced lengths above these switch the progress text to KB and to MB.
constexpr int64_t kKBDisplayFrom = 102400;
constexpr int64_t kMBDisplayFrom = 10485760;

// RFC 3986: a letter, then letters, digits, "+", "-" or ".".
bool HasScheme(std::string_view url) {
  size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isLetter(url[0])) return false;
  return std::all_of(url.begin(), url.begin() + colon, [&](char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

int32_t ClampToInt32(int64_t value) {
  // Negative values become 0.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
}

}  // namespace

std::string DownloadDisplayName(std::string_view url) {
  std::string path = ReplaceChar(url, '/', '\\');
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DownloadUrl(std::string_view url) {
  return HasScheme(url) ? std::string(url) : "http://" + std::string(url);
}

int64_t DownloadChunkSize(int64_t length) {
  if (length < 0) return kDownloadBufferSize;
  // Example: 50000 gives 5000, 0 gives 1, 5 MB gives 8192.
  return std::clamp<int64_t>(length / 10, 1, kDownloadBufferSize);
}

std::string PartialFileName(std::string_view destination, int64_t length, uint32_t lastModifiedDos) {
  const uint32_t announced = length < 0 ? UINT32_MAX : static_cast<uint32_t>(static_cast<uint64_t>(length));
  // Unsigned addition wraps modulo 2^32. Example: length 1000 with DOS value 5 gives ".1005"; an
  // unknown length with DOS value 5 gives ".4". A length above 32 bits keeps only its low 32.
  const uint32_t n = announced + lastModifiedDos;
  return std::string(destination) + "." + std::to_string(n);
}

DownloadRange DownloadProgressRange(int64_t received, int64_t length, int64_t chunk) {
  if (chunk < 1) chunk = 1;
  // Without a length the bar runs round a fixed range, a step per 512 KB.
  if (length < 0) return {ClampToInt32((received + chunk / 2) / chunk / 64 + 1), 100, 64};
  const int64_t chunks = (length + chunk - 1) / chunk;
  // Rounded up, so no more than kMaxBarSteps steps are needed. Example: 123 chunks give 1 chunk
  // per step and a maximum of 124; 12800 give 64 and 201.
  const int64_t perStep = std::max<int64_t>(1, (chunks + kMaxBarSteps - 1) / kMaxBarSteps);
  const int64_t position = (received + chunk / 2) / chunk / perStep + 1;
  const int64_t maximum = (chunks + perStep - 1) / perStep + 1;
  return {ClampToInt32(position), ClampToInt32(maximum), perStep};
}

bool DownloadShowsKB(int64_t length) { return length < 0 || length > kKBDisplayFrom; }
bool DownloadShowsMB(int64_t length) { return length > kMBDisplayFrom; }

bool IsSuccessStatus(uint32_t status) { return status >= 200 && status <= 299; }

std::string HttpStatusErrorText(std::string_view url, uint32_t status, std::string_view reason) {
  std::string text = std::string(url) + " --- HTTP " + std::to_string(status);
  std::string trimmed = Trim(reason);
  if (!trimmed.empty()) text += " " + trimmed;
  return text;
}

std::string ReadErrorText(std::string_view displayName, std::string_view systemText, std::string_view serverText) {
  std::string text = std::string(displayName) + " --- Error downloading file";
  std::string detail = Trim(systemText.empty() ? serverText : systemText);
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

DownloadVerdict JudgeDownload(std::string_view displayName, const DownloadEnd& end) {
  DownloadVerdict verdict;
  if (end.aborted) {
    verdict.error = "Download Aborted";
  } else if (!end.readError.empty()) {
    verdict.error = end.readError;
  } else if (end.length >= 0 && end.received != end.length) {
    verdict.error = std::string(displayName) + " --- Download incomplete (" + std::to_string(end.received) +
                    " of " + std::to_string(end.length) + " bytes)";
  } else {
    verdict.keep = true;
  }
  return verdict;
}

}  // namespace vk
