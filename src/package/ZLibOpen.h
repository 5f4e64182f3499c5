// The zlib binding: a streaming inflater over one zlib stream and the one
// exception type of the system, raised for corrupt compressed data and for a
// damaged package.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace vk {

class EZLibError : public std::runtime_error {
public:
  explicit EZLibError(int code);  // message: zlib's text for the code
  explicit EZLibError(const std::string& message) : std::runtime_error(message), code_(0) {}
  int Code() const { return code_; }

private:
  int code_;
};

// zlib's text for a negative result code ("data error", ...).
std::string ZLibErrorText(int code);

// Inflates one zlib stream handed over in pieces; output goes out in pieces of
// at most the output buffer's size, so memory stays flat whatever the size.
class TInflater {
public:
  static constexpr size_t kOutputSize = 256 * 1024;

  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Starts a new stream (the previous one, if any, is dropped).
  void Reset();
  // Feeds input; calls emit(data, size) for every produced piece. Returns true
  // once the stream has ended (input after the end is ignored). Raises
  // EZLibError on corrupt data.
  template <typename Emit>
  bool Feed(const void* input, size_t size, Emit&& emit) {
    const char* out = nullptr;
    size_t produced = 0;
    BeginInput(input, size);
    for (;;) {
      bool more = Step(out, produced);
      if (produced > 0) emit(out, produced);
      if (!more) return Ended();
    }
  }
  bool Ended() const { return ended_; }

private:
  void BeginInput(const void* input, size_t size);
  // One inflate call: out/produced name what it wrote; false when it needs
  // more input or the stream has ended.
  bool Step(const char*& out, size_t& produced);

  struct Stream;
  std::unique_ptr<Stream> stream_;
  bool ended_ = false;
};

}  // namespace vk
