// Error pages and transfer rates for downloads (unit CommUtils). Portable.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vk {

// Whether a downloaded text is a web server's error page rather than the
// wanted file: the file's first 1000 bytes when fileName names an existing
// file, else text; either way only its first 1000 characters count. Any HTML
// page with <HTML>, <HEAD>, <TITLE>, </TITLE> in that order counts, whatever
// its status: what we download is never such a page.
bool Is404Page(const std::string& fileName, std::string_view text);

// The user's message for a download that brought an error page (markup), or
// defaultMessage when the text (as Is404Page takes it) is none; with iisHint
// and "IIS" in the text, a hint on MIME types follows.
std::string Make404Message(const std::string& fileName, std::string_view text, std::string_view url, bool iisHint,
                           std::string_view defaultMessage);

// Progress text of a transfer, "done/total unit", with the rate in KB/s over
// the last five chunks once there are five, refreshed at most twice a second.
class TBytesRate {
public:
  using Clock = std::function<int64_t()>;  // milliseconds

  // The clock is a steady millisecond count; tests give their own.
  TBytesRate(bool showKB, bool showMB, Clock clock = nullptr);

  void Reset();
  // Takes one chunk into the window and answers the rate text ("123.45"),
  // empty until five chunks have come.
  std::string RateText(int64_t chunkBytes);
  // The whole progress text; total -1 is an unknown length, shown as "?".
  std::string ProgressText(int64_t total, int64_t done, int64_t chunkBytes);

private:
  static constexpr int kSamples = 5;
  static constexpr int64_t kRefreshMs = 500;

  bool showKB_;
  bool showMB_;
  Clock clock_;
  int64_t ticks_[kSamples] = {};
  int64_t bytes_[kSamples] = {};
  int samples_ = 0;
  std::string rateText_;
  int64_t lastUpdate_ = 0;
  bool updated_ = false;
};

}  // namespace vk
