// The decisions of a download (unit InetHTTP), apart from the system's HTTP
// client: names, chunk sizes, the progress range and how a download ended.
// Portable. Lengths are 64-bit; -1 is a length the server did not announce.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

inline constexpr int64_t kUnknownLength = -1;
inline constexpr int64_t kDownloadBufferSize = 8192;

// The URL's last path component, shown on the progress bar.
std::string DownloadDisplayName(std::string_view url);
// The URL to open: "http://" in front only when it names no scheme at all.
std::string DownloadUrl(std::string_view url);
// A tenth of the length, held to 1..8192; 8192 for an unknown length.
int64_t DownloadChunkSize(int64_t length);
// destination + "." + n, n the sum of the announced length (an unknown one
// counts as 4294967295) and the Last-Modified DOS date-time, modulo 2^32. The
// same file on the server gives the same name.
std::string PartialFileName(std::string_view destination, int64_t length, uint32_t lastModifiedDos);

// The progress bar's range for a download: one step per chunk, or per run of
// chunks when there are more than kMaxBarSteps (under Wine a visible bar
// paints at every step, and no bar shows more steps than that anyway).
inline constexpr int64_t kMaxBarSteps = 200;
struct DownloadRange {
  int32_t position;
  int32_t maximum;
  int64_t chunksPerStep;
};
DownloadRange DownloadProgressRange(int64_t received, int64_t length, int64_t chunk);
// Which units the progress text uses for the announced length.
bool DownloadShowsKB(int64_t length);
bool DownloadShowsMB(int64_t length);

bool IsSuccessStatus(uint32_t status);
// url + " --- HTTP " + status and its reason text.
std::string HttpStatusErrorText(std::string_view url, uint32_t status, std::string_view reason);
// A failed read: the system's text for the error, else the server's last
// response text, in brackets after the display name's message.
std::string ReadErrorText(std::string_view displayName, std::string_view systemText, std::string_view serverText);

// How the read loop ended, and what follows from it.
struct DownloadEnd {
  int64_t length = kUnknownLength;  // announced
  int64_t received = 0;
  bool aborted = false;
  std::string readError;  // ReadErrorText of a failed read, else empty
};
struct DownloadVerdict {
  std::string error;  // empty: the download is complete
  bool keep = false;  // the partial file becomes the destination
};
// Complete when the last read succeeded with nothing left and, when a length
// was announced, exactly that many bytes came.
DownloadVerdict JudgeDownload(std::string_view displayName, const DownloadEnd& end);

}  // namespace vk
