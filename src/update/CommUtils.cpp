/*
 * Recognises a web server's error page in a downloaded file or text and turns it into a message
 * for the user. It also keeps a moving KB/s rate for progress text. Both error checks read only a
 * head of at most kPageHead characters through PageHead, and IsErrorPageHead accepts either of two
 * tag sequences. TBytesRate keeps a five-sample window of clock ticks and chunk sizes, which
 * RateText shifts on each call. ProgressText builds the whole line and calls RateText itself, so
 * each chunk should pass through exactly one of the two.
 */
#include "update/CommUtils.h"

#include <chrono>

#include "system/BinFile.h"
#include "system/FilesText.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

constexpr size_t kPageHead = 1000;

std::string PageHead(const std::string& fileName, std::string_view text) {
  // An existing file wins over text, even when text is not empty; an empty fileName skips the file
  // check.
  if (!fileName.empty() && FileExists(fileName)) return ReadFileText(fileName, kPageHead);
  return std::string(text.substr(0, kPageHead));
}

// True when every mark occurs and each first occurrence comes after the one before.
bool InOrder(std::string_view head, std::initializer_list<std::string_view> marks) {
  // PosNoCase answers 0 for an absent mark, so positions count from 1 and last starts below any
  // match. Example: in "<title>Error 404</title>" the marks sit at 1, 14 and 17, each above the
  // one before, so the answer is true.
  size_t last = 0;
  for (std::string_view mark : marks) {
    size_t pos = PosNoCase(mark, head);
    if (pos == 0 || pos <= last) return false;
    last = pos;
  }
  return true;
}

bool IsErrorPageHead(std::string_view head) {
  return InOrder(head, {"<TITLE", "404", "</TITLE>"}) || InOrder(head, {"<HTML>", "<HEAD>", "<TITLE>", "</TITLE>"});
}

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string CountText(int64_t count) { return std::to_string(count); }

}  // namespace

bool Is404Page(const std::string& fileName, std::string_view text) {
  return IsErrorPageHead(PageHead(fileName, text));
}

std::string Make404Message(const std::string& fileName, std::string_view text, std::string_view url, bool iisHint,
                           std::string_view defaultMessage) {
  std::string head = PageHead(fileName, text);
  // Not an error page: the caller's message comes back unchanged, with no URL added.
  if (!IsErrorPageHead(head)) return std::string(defaultMessage);
  std::string message = "<B>404 File Not Found...</B><P><P>URL:  " + std::string(url) + "." +
                        "<P><P>Please make sure the file is available and access is allowed to this file.";
  // The hint looks at the same head, so "IIS" only counts within the first kPageHead characters.
  if (iisHint && PosNoCase("IIS", head) != 0)
    message += "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types.";
  return message;
}

TBytesRate::TBytesRate(bool showKB, bool showMB, Clock clock)
    : showKB_(showKB), showMB_(showMB), clock_(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

void TBytesRate::Reset() {
  for (int i = 0; i < kSamples; ++i) ticks_[i] = bytes_[i] = 0;
  samples_ = 0;
  rateText_.clear();
  lastUpdate_ = 0;
  updated_ = false;
}

std::string TBytesRate::RateText(int64_t chunkBytes) {
  const int64_t now = clock_();
  // Shift the window left by one: the oldest sample drops out and the new one goes last.
  for (int i = 0; i + 1 < kSamples; ++i) {
    ticks_[i] = ticks_[i + 1];
    bytes_[i] = bytes_[i + 1];
  }
  ticks_[kSamples - 1] = now;
  bytes_[kSamples - 1] = chunkBytes;
  if (samples_ < kSamples) ++samples_;

  // The span runs from the oldest sample to the newest; the bytes are those
  // that came after the oldest one.
  const int64_t span = ticks_[kSamples - 1] - ticks_[0];
  int64_t bytes = 0;
  // Example: five 8192-byte chunks taken 100 ms apart give span 400 and bytes 4 × 8192 = 32768, so
  // the rate is 32768 / 0.4 / 1024 = 80.00.
  for (int i = 1; i < kSamples; ++i) bytes += bytes_[i];
  // Until the window is full, or while the last update is no more than kRefreshMs ago, the
  // previous text is returned. The first full window always computes, since updated_ is still
  // false.
  if (samples_ == kSamples && span > 0 && (!updated_ || now - lastUpdate_ > kRefreshMs)) {
    lastUpdate_ = now;
    updated_ = true;
    const double rate = static_cast<double>(bytes) / (static_cast<double>(span) / 1000.0) / 1024.0;
    rateText_ = FloatText(rate, 2, false);  // the rate is finite: span is at least a millisecond
  }
  return rateText_;
}

std::string TBytesRate::ProgressText(int64_t total, int64_t done, int64_t chunkBytes) {
  auto amount = [&](int64_t count) {
    if (count < 0) return std::string("?");
    if (showMB_) return SizeTextMB(static_cast<double>(count), 1, true);
    if (showKB_) return SizeTextKB(static_cast<double>(count), 1, true);
    return CountText(count);
  };
  const char* unit = showMB_ ? " MB" : showKB_ ? " KB" : " BytesArr";
  std::string text = amount(done) + "/" + amount(total) + unit;
  std::string rate = RateText(chunkBytes);
  // The rate part only appears once RateText has produced a value.
  if (!rate.empty()) text += "   -   " + rate + " KB/Sec";
  return text;
}

}  // namespace vk
