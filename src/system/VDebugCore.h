// The process-wide log stream. Text collects in a 128-byte buffer that is
// handed to the delivery routine when it is full and at every line end, so a
// long line reaches the sinks as several pieces. Logging never raises into the
// caller and never changes the program's course.
//
// Portable: the Win32 shell installs the real delivery (viewer window, debug
// file) and the process id at start-up; without them pieces are dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vk {

using LogDelivery = void (*)(std::string_view piece);

class LogStream {
public:
  static constexpr size_t kBufferSize = 128;

  LogStream& operator<<(std::string_view text);
  LogStream& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
  LogStream& operator<<(const std::string& text) { return *this << std::string_view(text); }
  LogStream& operator<<(char ch) { return *this << std::string_view(&ch, 1); }
  LogStream& operator<<(bool value) { return *this << (value ? "TRUE" : "FALSE"); }
  LogStream& operator<<(int value) { return *this << static_cast<long long>(value); }
  LogStream& operator<<(unsigned value) { return *this << static_cast<unsigned long long>(value); }
  LogStream& operator<<(long value) { return *this << static_cast<long long>(value); }
  LogStream& operator<<(unsigned long value) { return *this << static_cast<unsigned long long>(value); }
  LogStream& operator<<(long long value);
  LogStream& operator<<(unsigned long long value);
  LogStream& operator<<(LogStream& (*manipulator)(LogStream&)) { return manipulator(*this); }

  void EndLine();  // CR LF, then hands the buffer over
  void Flush();
  void SetDelivery(LogDelivery delivery) { delivery_ = delivery; }
  LogDelivery Delivery() const { return delivery_; }

private:
  char buffer_[kBufferSize];
  size_t used_ = 0;
  LogDelivery delivery_ = nullptr;
};

// The stream, and its line end: Log() << ... << LogEnd.
LogStream& Log();
LogStream& LogEnd(LogStream& stream);

// The process id that prefixes log lines; the shell sets it at start-up.
void SetLogProcessId(uint32_t processId);
uint32_t LogProcessId();

// A log line: the process id, the text (which begins with a blank), a line end.
void LogLine(std::string_view text);
// A line without the process id (this and the pair: VWriteln.cpp).
void WriteLogLine(std::string_view text);
// "[" name "]  [" value "]" as one line without the process id.
void WriteLogPair(std::string_view name, std::string_view value);
// One error record for an exception caught in method: " --- " and the
// non-empty values wrapped as " [ Method = ... ] ", remark, " [ ErrMsg = ... ] ".
std::string ErrorRecordText(std::string_view method, std::string_view remark, std::string_view message);
void LogErrorRecord(const std::exception& error, std::string_view method, std::string_view remark = "");

// Every line break of a piece as CR LF (the debug file's form).
std::string NormalizeLineBreaks(std::string_view piece);

}  // namespace vk
