#include "system/VDebugCore.h"

#include <cstring>

namespace vk {

namespace {
// The log unit's process-wide state.
struct LogState {
  LogStream stream;
  uint32_t processId = 0;
};

LogState& State() {
  // Built on first use, so units that log during start-up find it ready.
  static LogState state;
  return state;
}
}  // namespace

LogStream& LogStream::operator<<(std::string_view text) {
  while (!text.empty()) {
    size_t room = kBufferSize - used_;
    size_t take = text.size() < room ? text.size() : room;
    std::memcpy(buffer_ + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
    if (used_ == kBufferSize) Flush();
  }
  return *this;
}

LogStream& LogStream::operator<<(long long value) {
  return *this << std::to_string(value);
}

LogStream& LogStream::operator<<(unsigned long long value) {
  return *this << std::to_string(value);
}

void LogStream::EndLine() {
  *this << "\r\n";
  Flush();
}

void LogStream::Flush() {
  if (used_ == 0) return;
  size_t count = used_;
  used_ = 0;
  if (!delivery_) return;
  try {
    // The piece is a copy: a sink that logs in turn refills the buffer.
    std::string piece(buffer_, count);
    delivery_(piece);
  } catch (...) {
    // A sink that fails loses its piece; logging never reaches the caller.
  }
}

LogStream& Log() { return State().stream; }

LogStream& LogEnd(LogStream& stream) {
  stream.EndLine();
  return stream;
}

void SetLogProcessId(uint32_t processId) { State().processId = processId; }
uint32_t LogProcessId() { return State().processId; }

void LogLine(std::string_view text) { Log() << LogProcessId() << text << LogEnd; }

std::string ErrorRecordText(std::string_view method, std::string_view remark, std::string_view message) {
  std::string line = " --- ";
  auto wrap = [&line](std::string_view label, std::string_view value) {
    if (!value.empty()) line.append(" [ ").append(label).append(value).append(" ] ");
  };
  wrap("Method = ", method);
  wrap("Remark = ", remark);
  wrap("ErrMsg = ", message);
  return line;
}

void LogErrorRecord(const std::exception& error, std::string_view method, std::string_view remark) {
  WriteLogLine(ErrorRecordText(method, remark, error.what()));
}

std::string NormalizeLineBreaks(std::string_view piece) {
  // CR LF, lone CR, lone LF and NUL all become CR LF.
  std::string out;
  out.reserve(piece.size() + 8);
  for (size_t i = 0; i < piece.size(); ++i) {
    char c = piece[i];
    if (c == '\r') {
      if (i + 1 < piece.size() && piece[i + 1] == '\n') ++i;
      out.append("\r\n");
    } else if (c == '\n' || c == '\0') {
      out.append("\r\n");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace vk
