/*
 * Tests the message pump used while waiting. YieldFor and YieldX dispatch posted messages to a
 * test window whose procedure counts kCount messages and throws on kThrow; GuardDispatch turns
 * that exception into a return of -1. The fixture resets the counter and owns the window, so the
 * window's messages go to the test thread's queue. The pump must go on after a failed handler, log
 * the error, leave WM_QUIT queued, and wait at least the time asked. YieldSlice sets the length of
 * each wait.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <stdexcept>

#include "WinTestSupport.h"
#include "update/VMsgBoxWait.h"

namespace vk {
namespace {

// Numbers above WM_USER are free for a window class's own messages.
constexpr UINT kCount = WM_USER + 1, kThrow = WM_USER + 2;
// A plain window procedure cannot carry state, so the count lives in a global.
int g_counted = 0;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // When the lambda throws, GuardDispatch answers -1 instead of letting the exception leave the
  // procedure.
  return GuardDispatch(
      [&]() -> LRESULT {
        if (message == kCount) return ++g_counted;
        if (message == kThrow) throw std::runtime_error("handler failed");
        return DefWindowProcA(hwnd, message, wParam, lParam);
      },
      LRESULT(-1));
}

class YieldTest : public ::testing::Test {
protected:
  void SetUp() override { g_counted = 0; }
  test::ClassWindow window_{"VkYieldWindow", CountingProc};
};

TEST_F(YieldTest, PostedMessagesAreDispatchedWhileWaiting) {
  PostMessageA(window_.Handle(), kCount, 0, 0);
  PostMessageA(window_.Handle(), kCount, 0, 0);
  // A zero duration still dispatches what is already queued.
  YieldFor(0, 0);
  EXPECT_EQ(g_counted, 2);
  PostMessageA(window_.Handle(), kCount, 0, 0);
  YieldX(0);
  EXPECT_EQ(g_counted, 3);
}

TEST_F(YieldTest, WaitsAtLeastAsLongAsAsked) {
  for (uint32_t duration : {0u, 30u, 120u}) {
    auto start = std::chrono::steady_clock::now();
    YieldFor(0, duration);
    auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed + 1, duration);  // 1 ms for the rounding of two clocks
  }
}

TEST_F(YieldTest, AThrowingHandlerIsLoggedNotPropagated) {
  test::LogCapture log;
  PostMessageA(window_.Handle(), kThrow, 0, 0);
  PostMessageA(window_.Handle(), kCount, 0, 0);
  EXPECT_NO_THROW(YieldFor(0, 10));
  // The counting message posted after the failing one was still dispatched.
  EXPECT_EQ(g_counted, 1);  // the pump went on after the failed message
  EXPECT_NE(log.Text().find("[ Method = YieldX ]"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("[ ErrMsg = handler failed ]"), std::string::npos) << log.Text();
  // Sent, not dispatched by the pump: the handler answers the failure value and
  // its exception waits for the loop that logs it.
  EXPECT_EQ(SendMessageA(window_.Handle(), kThrow, 0, 0), -1);
  // The exception held back from the sent message is logged under the given method name.
  LogKeptDispatchError("MainLoop");
  EXPECT_NE(log.Text().find("[ Method = MainLoop ]"), std::string::npos) << log.Text();
}

TEST_F(YieldTest, AQuitMessageStaysForTheMessageLoop) {
  PostMessageA(window_.Handle(), kCount, 0, 0);
  PostQuitMessage(7);
  // The kCount message is dispatched, but WM_QUIT with exit code 7 must remain for PeekMessage to
  // find.
  YieldFor(0, 20);
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(g_counted, 1);
}

TEST(YieldSlice, TenthOfTheDurationHeldTo1To25) {
  const struct {
    uint32_t slice, duration, expected;
  } cases[] = {{0, 0, 1}, {0, 5, 1}, {0, 100, 10}, {0, 250, 25}, {0, 10000, 25}, {7, 100, 7}};
  for (const auto& c : cases) EXPECT_EQ(YieldSlice(c.slice, c.duration), c.expected) << c.slice << " " << c.duration;
}

}  // namespace
}  // namespace vk
