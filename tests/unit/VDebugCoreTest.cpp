/*
 * Checks how the log stream cuts text into pieces and formats values, process-id prefixes, error
 * records and line breaks. The fixture swaps the stream's delivery callback for Collect, which
 * records each piece handed over, and then restores the old callback afterwards. SetUp flushes
 * before the swap so text left by an earlier test reaches the old sink and is not counted here.
 * TearDown flushes while Collect is still installed, so a test's leftover text never reaches the
 * restored sink.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "system/VDebugCore.h"

namespace vk {
namespace {

// Catches the pieces the stream hands over, in place of the viewer and file.
class LogCapture : public ::testing::Test {
protected:
  // Static because Collect, like the capture-free lambda used later, has no object to hold the
  // record; SetUp clears it before every test.
  static inline std::vector<std::string> pieces;
  static void Collect(std::string_view piece) { pieces.emplace_back(piece); }

  void SetUp() override {
    Log().Flush();
    saved_ = Log().Delivery();
    pieces.clear();
    Log().SetDelivery(&Collect);
  }
  void TearDown() override {
    Log().Flush();
    Log().SetDelivery(saved_);
  }

private:
  LogDelivery saved_ = nullptr;
};

TEST_F(LogCapture, LongLineArrivesInBufferSizedPieces) {
  // 300 characters plus CRLF make 302 bytes; with a 128-byte buffer that gives 128, 128 and then
  // 46, the last holding 44 characters and the line break.
  WriteLogLine(std::string(300, 'x'));
  std::vector<std::string> expected = {std::string(128, 'x'), std::string(128, 'x'),
                                       std::string(44, 'x') + "\r\n"};
  EXPECT_EQ(pieces, expected);
}

TEST_F(LogCapture, PiecesEndAtLineEndsAndFullBuffers) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {"\r\n"}},
      {std::string(126, 'a'), {std::string(126, 'a') + "\r\n"}},
      // The line break itself may straddle two pieces.
      {std::string(127, 'b'), {std::string(127, 'b') + "\r", "\n"}},
      {std::string(128, 'c'), {std::string(128, 'c'), "\r\n"}},
  };
  for (const Case& c : cases) {
    pieces.clear();
    WriteLogLine(c.text);
    // The message names the length, since the text itself is too long to read.
    EXPECT_EQ(pieces, c.pieces) << "line of " << c.text.size();
  }
}

TEST_F(LogCapture, FormattedWritesAndProcessIdPrefix) {
  uint32_t savedId = LogProcessId();
  SetLogProcessId(4242);
  // LogLine puts the current process id (4242) before its text, and the streamed line below starts
  // the same way by writing the id itself; bools stream as TRUE and FALSE with no space between
  // them.
  LogLine(" ==== STUB START ====> ");
  Log() << LogProcessId() << " n=" << -17 << " b=" << true << false << ' ' << 'z' << " big="
        << int64_t{-5000000000} << LogEnd;
  // A pair is written as two bracketed fields two spaces apart, with no process id.
  WriteLogPair("ExeName", "C:\\Setup.exe");
  // Restored before the comparisons, so a failing check still leaves later tests with the real id.
  SetLogProcessId(savedId);
  std::vector<std::string> expected = {"4242 ==== STUB START ====> \r\n",
                                       "4242 n=-17 b=TRUEFALSE z big=-5000000000\r\n",
                                       "[ExeName]  [C:\\Setup.exe]\r\n"};
  EXPECT_EQ(pieces, expected);
}

TEST_F(LogCapture, TextWaitsForLineEndOrFlush) {
  Log() << "partial";
  // Nothing is delivered until a line end or a full buffer.
  EXPECT_TRUE(pieces.empty());
  Log().Flush();
  EXPECT_EQ(pieces, std::vector<std::string>{"partial"});
}

TEST_F(LogCapture, FailingSinkNeverReachesTheCaller) {
  Log().SetDelivery([](std::string_view) { throw std::runtime_error("sink down"); });
  // 200 characters fill the buffer, so the throwing sink is reached in mid-line; the check after
  // this shows none of that line turns up later.
  EXPECT_NO_THROW(WriteLogLine(std::string(200, 'q')));
  Log().SetDelivery(&Collect);
  WriteLogLine("after");
  EXPECT_EQ(pieces, std::vector<std::string>{"after\r\n"});
}

TEST_F(LogCapture, ErrorRecordIsOneLineWithoutProcessId) {
  LogErrorRecord(std::runtime_error("no version resource"), "Utils.GetExeVersion()");
  EXPECT_EQ(pieces, std::vector<std::string>{
                        " ---  [ Method = Utils.GetExeVersion() ]  [ ErrMsg = no version resource ] \r\n"});
}

TEST(ErrorRecord, LeavesOutEmptyValues) {
  struct Case {
    const char *method, *remark, *message, *text;
  } cases[] = {
      {"YieldX", "", "", " ---  [ Method = YieldX ] "},
      {"", "", "", " --- "},
      {"M", "R", "E", " ---  [ Method = M ]  [ Remark = R ]  [ ErrMsg = E ] "},
      {"", "R", "", " ---  [ Remark = R ] "},
  };
  // An empty field drops its bracket entirely; with all three empty only " --- " is left.
  for (const Case& c : cases) EXPECT_EQ(ErrorRecordText(c.method, c.remark, c.message), c.text);
}

TEST(NormalizeLineBreaks, EveryBreakBecomesCrLf) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("a\rb\nc\r\n"), "a\r\nb\r\nc\r\n"},
      {std::string("x\n\ry"), "x\r\n\r\ny"},
      {std::string("\r\r\n"), "\r\n\r\n"},
      {std::string("nul\0in", 6), "nul\r\nin"},
      {"plain", "plain"},
      {"", ""},
  };
  // A lone CR, a lone LF, a CRLF and a NUL each become one CRLF; "\n\r" counts as two breaks.
  for (const Case& c : cases) EXPECT_EQ(NormalizeLineBreaks(c.in), c.out);
}

}  // namespace
}  // namespace vk
