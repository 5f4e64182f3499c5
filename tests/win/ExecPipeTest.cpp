// Running console programs through pipes, with the test double ConsoleWriter.
#include <gtest/gtest.h>

#include <windows.h>

#include "WinTestSupport.h"
#include "system/ExecPipe.h"

namespace vk {
namespace {

// The writer program is looked up beside the test executable through the support helper.
std::string Writer() { return test::SiblingExe("ConsoleWriter.exe"); }

// What ConsoleWriter writes for /out=count.
std::string NumberedLines(size_t count) {
  // Each line is a zero-padded 8-digit number plus CRLF, so 10 bytes. Lines are added until there
  // are at least count bytes, then the text is cut to count: NumberedLines(15) gives
  // "00000000\r\n00000".
  std::string text;
  for (long line = 0; text.size() < count; ++line) {
    std::string number = std::to_string(line);
    text += std::string(8 - number.size(), '0') + number + "\r\n";
  }
  text.resize(count);
  return text;
}

// These fields are filled in place by RunAndCapture through its reference parameters.
struct Captured {
  bool ok = false;
  std::string err, out;
  uint32_t exitCode = 0;
};

Captured Capture(const std::string& program, const std::string& params, OutputHook hook = nullptr,
            void* hookData = nullptr) {
  Captured run;
  // The call's return value becomes ok. The stderr text, stdout text and exit code arrive through
  // the last three arguments.
  run.ok = RunAndCapture(program, params, SW_HIDE, hook, hookData, 1, run.err, run.out, run.exitCode);
  return run;
}

TEST(ExecPipe, CollectsOutputErrorAndExitCode) {
  struct Case {
    const char* params;
    size_t outSize;
    const char* err;
    uint32_t exitCode;
  } cases[] = {
      {"", 0, "", 0},
      {"/out=10 /err=oops", 10, "oops", 0},
      {"/out=30001 /exit=3", 30001, "", 3},  // more than one read at once
      {"/out=100 /read", 100, "", 0},         // its input ends at once
      {"/exit=259", 0, "", 259},              // the code that also means "still active"
      {"/out=5 /sleep=300 /exit=1", 5, "", 1},
  };
  for (const auto& c : cases) {
    Captured run = Capture(Writer(), c.params);
    EXPECT_EQ(run.out, NumberedLines(c.outSize)) << c.params;
    EXPECT_EQ(run.err, c.err) << c.params;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.params;
    // ok is expected to follow the exit code alone, so exit 259 must still report failure.
    EXPECT_EQ(run.ok, c.exitCode == 0) << c.params;
  }
}

TEST(ExecPipe, CapturesMegabytesWhole) {
  const size_t size = 4 * 1024 * 1024;
  DWORD start = GetTickCount();
  Captured run = Capture(Writer(), "/out=" + std::to_string(size));
  DWORD took = GetTickCount() - start;
  EXPECT_TRUE(run.ok);
  ASSERT_EQ(run.out.size(), size);
  // Comparing with EXPECT_TRUE keeps a failure from printing both 4 MiB strings.
  EXPECT_TRUE(run.out == NumberedLines(size));
  // The elapsed time goes into the test report as a property, not an assertion.
  RecordProperty("milliseconds", static_cast<int>(took));
}

TEST(ExecPipe, TurnsOemTextIntoAnsiAndKeepsEveryByte) {
  Captured run = Capture(Writer(), "/oem");
  // The expected text is built by converting the same 10 bytes, an embedded zero included, so the
  // check also covers the bytes after that zero.
  const std::string oem("a\x84\x94\x81z\0tail", 10);
  std::string ansi(oem.size(), '\0');
  OemToCharBuffA(oem.data(), ansi.data(), static_cast<DWORD>(oem.size()));
  // If these bytes convert to themselves, the comparison below would prove nothing, so the test
  // stops here.
  ASSERT_NE(ansi, oem) << "OEM and ANSI code pages " << GetOEMCP() << " and " << GetACP() << " agree here";
  EXPECT_EQ(run.out, ansi);
  // The exact bytes are checked only on this one code-page pair.
  if (GetOEMCP() == 437 && GetACP() == 1252) {
    EXPECT_EQ(run.out, std::string("a\xe4\xf6\xfcz\0tail", 10));
  }
}

struct HookLog {
  std::string seen;
  int calls = 0;
  bool cancelAtFirst = false;
};

// The hook records every chunk and call, and asks to cancel on its first call when cancelAtFirst
// is set.
void Hook(void* data, std::string_view chunk, bool& cancel) {
  auto& log = *static_cast<HookLog*>(data);
  log.seen.append(chunk);
  ++log.calls;
  if (log.cancelAtFirst) cancel = true;
}

TEST(ExecPipe, TheHookSeesEveryChunkAndCanCancel) {
  HookLog log;
  Captured run = Capture(Writer(), "/out=100000 /err=E", Hook, &log);
  EXPECT_TRUE(run.ok);
  // The hook sees both streams: its bytes equal stdout plus stderr.
  EXPECT_EQ(log.seen.size(), run.out.size() + run.err.size());
  EXPECT_NE(log.seen.find('E'), std::string::npos);

  // Without cancelling, the writer would sleep 20 s. Ending under 10 s with exit code 255 shows
  // that the cancel stopped it, and the 10 bytes already read are kept.
  HookLog cancelling{"", 0, true};
  DWORD start = GetTickCount();
  Captured cancelled = Capture(Writer(), "/out=10 /sleep=20000", Hook, &cancelling);
  EXPECT_LT(GetTickCount() - start, 10000u);
  EXPECT_FALSE(cancelled.ok);
  EXPECT_EQ(cancelled.exitCode, 255u);
  EXPECT_EQ(cancelled.out, NumberedLines(10));
}

TEST(ExecPipe, AProgramThatCannotStartIsReported) {
  HookLog log;
  // A program that cannot start gives exit code 21. stderr starts with the quoted path, the
  // parameters and " --- ", followed by more text, and the hook gets that text plus CRLF.
  Captured run = Capture("C:\\no such folder\\tool.exe", "/x", Hook, &log);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.exitCode, 21u);
  EXPECT_EQ(run.err.rfind("\"C:\\no such folder\\tool.exe\" /x --- ", 0), 0u) << run.err;
  EXPECT_GT(run.err.size(), std::string("\"C:\\no such folder\\tool.exe\" /x --- ").size());
  EXPECT_EQ(log.seen, run.err + "\r\n");
  EXPECT_EQ(run.out, "");

  // An overlong command line also gives 21, with a fixed message.
  Captured tooLong = Capture(Writer(), std::string(40000, 'x'));
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.exitCode, 21u);
  EXPECT_EQ(tooLong.err, "Command line is too long");
}

}  // namespace
}  // namespace vk
