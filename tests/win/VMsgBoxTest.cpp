// The message box driven from outside, as a user would: a box runs on a
// thread of its own; the test finds it, reads its text, bold characters and
// buttons, and answers it with keys, clicks or the time-out.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "WinTestSupport.h"
#include "update/VMsgBox.h"

namespace vk {
namespace {

struct SeenBox {
  HWND box = nullptr;
  std::string title;
  std::string text;
  // The box's text control and its default button are read into this struct.
  std::string bold;  // one character per text character: B bold, . plain
  std::vector<std::string> buttons;
  std::string focused;
  DWORD textStyle = 0, textExStyle = 0;
};

// WM_GETTEXT stops at the 4096-byte buffer, and SendMessageA waits for the box thread to answer.
std::string TextOf(HWND window) {
  char buffer[4096] = {};
  SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// What the box shows; the box thread is then waiting in its modal loop.
SeenBox Look(HWND box) {
  SeenBox seen;
  seen.box = box;
  // A sent message is handled only after the box thread takes it from its loop. When this returns,
  // the box exists and has handled what was posted before.
  SendMessageA(box, WM_NULL, 0, 0);
  seen.title = TextOf(box);
  // Children are walked in z-order. Each Button is a button; any other child is taken as the text
  // control.
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    if (std::string(cls) == "Button") {
      seen.buttons.push_back(TextOf(child));
      // The default push button is the one Enter would press; it is recorded as focused.
      if (SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) seen.focused = TextOf(child);
      continue;
    }
    seen.text = TextOf(child);
    seen.textStyle = GetWindowLongA(child, GWL_STYLE);
    seen.textExStyle = GetWindowLongA(child, GWL_EXSTYLE);
    // Each character is selected on its own and its format read. The result has one entry per
    // character of the WM_GETTEXT text.
    for (LONG i = 0; i < static_cast<LONG>(seen.text.size()); ++i) {
      CHARRANGE one{i, i + 1};
      SendMessageA(child, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
      CHARFORMATA format{};
      format.cbSize = sizeof format;
      SendMessageA(child, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
      // A character counts as bold only when the mask says bold applies to the whole selection and
      // the bold effect is on.
      seen.bold += (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD) ? 'B' : '.';
    }
  }
  return seen;
}

// A box on its own thread.
class BoxRun {
public:
  // std::launch::async runs show on a new thread. The future's destructor waits for that thread,
  // so a box left open keeps the test from ending.
  explicit BoxRun(std::function<int()> show) : result_(std::async(std::launch::async, std::move(show))) {}
  HWND Find() {
    HWND box = nullptr;
    // Polls up to 10 s for a window of the box's class; returns null if none appears.
    test::WaitUntil([&] { return (box = FindWindowA("VMsgBox", nullptr)) != nullptr; }, 10000);
    return box;
  }
  // The result, once the box has gone (-100 when it does not go).
  int Result() { return result_.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? result_.get() : -100; }

private:
  std::future<int> result_;
};

void PostKey(HWND box, UINT message, WPARAM key) {
  HWND focus = box;
  // Keys go to the window with the focus, as typing would.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // The focused window of the box's thread receives the key. Without one, the box itself does.
  if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && info.hwndFocus) focus = info.hwndFocus;
  // For WM_SYSCHAR, bit 29 of lParam is the context code that marks Alt as held.
  PostMessageA(focus, message, key, message == WM_SYSCHAR ? (1 << 29) : 0);
}

TEST(VMsgBox, StandardModeShowsTheCaptionAsABoldLineAndTheButtons) {
  BoxRun run([] {
    return ShowMsgBox(kMsgBoxStandard, "Body with <B>bold</B><T>tab\\\\nnext", "Notice", 0,
                      MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, 0, "");
  });
  SeenBox seen = Look(run.Find());
  ASSERT_NE(seen.box, nullptr);
  EXPECT_EQ(seen.title, "Notice");
  EXPECT_EQ(seen.text, "Notice\r\n\r\nBody with bold\ttab\r\nnext\r\n");
  // The caption is bold, followed by the plain line break and body, then bold, then plain again.
  EXPECT_EQ(seen.bold, "BBBBBB" + std::string(12, '.') + "BBBB" + std::string(12, '.'));
  EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
  // MB_DEFBUTTON2 makes Cancel the default.
  EXPECT_EQ(seen.focused, "&Cancel");
  EXPECT_EQ(seen.textStyle & ES_RIGHT, 0u);
  EXPECT_EQ(seen.textExStyle & WS_EX_RTLREADING, 0u);
  // Escape answers 0 rather than IDCANCEL.
  PostKey(seen.box, WM_KEYDOWN, VK_ESCAPE);
  EXPECT_EQ(run.Result(), 0);
  EXPECT_EQ(FindWindowA("VMsgBox", nullptr), nullptr);
}

TEST(VMsgBox, KeysClicksAndTheTimeOutChooseButtons) {
  struct Case {
    const char* what;
    UINT flags;
    uint32_t timeoutMs;
    std::function<void(HWND)> act;
    int result;
  } cases[] = {
      {"Alt+N", MB_YESNO, 0, [](HWND b) { PostKey(b, WM_SYSCHAR, 'n'); }, IDNO},
      {"letter y", MB_YESNO | MB_DEFBUTTON2, 0, [](HWND b) { PostKey(b, WM_KEYDOWN, 'Y'); }, IDYES},
      {"Enter on the default", MB_YESNOCANCEL | MB_DEFBUTTON3, 0, [](HWND b) { PostKey(b, WM_KEYDOWN, VK_RETURN); },
       IDCANCEL},
      {"Right, Enter", MB_OKCANCEL, 0,
       [](HWND b) {
         PostKey(b, WM_KEYDOWN, VK_RIGHT);
         // Look waits until the arrow key has been handled, so Enter presses the button it moved
         // to. Right moves from OK to Cancel, and Left wraps from Abort, the first button, to
         // Ignore.
         Look(b);
         PostKey(b, WM_KEYDOWN, VK_RETURN);
       },
       IDCANCEL},
      {"Left wraps", MB_ABORTRETRYIGNORE, 0,
       [](HWND b) {
         PostKey(b, WM_KEYDOWN, VK_LEFT);
         Look(b);
         PostKey(b, WM_KEYDOWN, VK_RETURN);
       },
       IDIGNORE},
      {"click", MB_RETRYCANCEL, 0, [](HWND b) { PostMessageA(GetDlgItem(b, IDRETRY), BM_CLICK, 0, 0); }, IDRETRY},
      {"time-out", MB_OKCANCEL | MB_DEFBUTTON2, 200, [](HWND) {}, IDOK},
      {"time-out without buttons", 6, 200, [](HWND) {}, 0},
      {"close box", MB_YESNO, 0, [](HWND b) { PostMessageA(b, WM_CLOSE, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    // The lambda refers to c, which stays valid because run's future waits for the thread before
    // the iteration ends.
    BoxRun run([&] { return ShowMsgBox(kMsgBoxPlain, "Question?", c.what, c.timeoutMs, c.flags, 0, ""); });
    HWND box = run.Find();
    ASSERT_NE(box, nullptr) << c.what;
    // Looking first makes sure the box is handling messages before any input is posted.
    Look(box);
    c.act(box);
    EXPECT_EQ(run.Result(), c.result) << c.what;
  }
}

TEST(VMsgBox, FrontEndsTheirCaptionsAndAnswers) {
  {
    BoxRun run([] { return MsgBoxConfirm(kMsgBoxStandard, "Go on?") ? 1 : 0; });
    SeenBox seen = Look(run.Find());
    EXPECT_EQ(seen.title, "Confirm");
    // The caption appears upper-cased as the first line of the text.
    EXPECT_EQ(seen.text, "CONFIRM\r\n\r\nGo on?\r\n");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Yes", "&No"}));
    PostKey(seen.box, WM_KEYDOWN, VK_ESCAPE);
    // The lambda turns the answer into 1 or 0; Escape leaves the answer 0.
    EXPECT_EQ(run.Result(), 0);  // Escape is not Yes
  }
  {
    // The bar-separated list replaces the OK and Cancel labels, and Enter on the default gives
    // true.
    BoxRun run([] { return MsgBoxOkCancel(kMsgBoxStandard, "Insert disk", "", 0, "|&Gut|&Nein|") ? 1 : 0; });
    SeenBox seen = Look(run.Find());
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&Gut", "&Nein"}));
    PostKey(seen.box, WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(run.Result(), 1);
  }
  {
    BoxRun run([] {
      MsgBoxError(kMsgBoxStandard, "Broken");
      return 0;
    });
    SeenBox seen = Look(run.Find());
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "ERROR\r\n\r\nBroken\r\n");
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{"&OK"}));
    // Alt+O presses &OK; MsgBoxError returns nothing, so the lambda's own 0 is the result.
    PostKey(seen.box, WM_SYSCHAR, 'o');
    EXPECT_EQ(run.Result(), 0);
  }
}

TEST(VMsgBox, RightToLeftCharsetsAndTheNotClosableMode) {
  BoxRun run([] { return ShowMsgBox(kMsgBoxPlainNoClose, "<B>x</B>", "RTL", 0, MB_OK, 177, ""); });
  SeenBox seen = Look(run.Find());
  EXPECT_EQ(seen.text, "x");
  EXPECT_EQ(seen.bold, "B");
  // With charset 177 the text control must be right-aligned with right-to-left reading.
  EXPECT_NE(seen.textStyle & ES_RIGHT, 0u);
  EXPECT_NE(seen.textExStyle & WS_EX_RTLREADING, 0u);
  // The not-closable mode greys Close in the system menu.
  EXPECT_TRUE(GetMenuState(GetSystemMenu(seen.box, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
  // While the box is open, AutoPlay is told to stay quiet.
  UINT autoPlay = RegisterQueryCancelAutoPlay();
  EXPECT_EQ(QueryCancelAutoPlayMessage(), autoPlay);
  EXPECT_EQ(SendMessageA(seen.box, autoPlay, 0, 0), 1);
  PostKey(seen.box, WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(run.Result(), IDOK);
}

TEST(VMsgBox, TheActiveWindowIsDisabledWhileTheBoxIsOpen) {
  BoxRun run([] {
    // The owner is created on the box's thread and made active there, so the box takes it as
    // owner.
    test::ClassWindow owner("VkBoxOwner", DefWindowProcA, true);
    ShowWindow(owner.Handle(), SW_SHOW);
    SetActiveWindow(owner.Handle());
    int result = ShowMsgBox(kMsgBoxPlain, "x", "Owned", 0, MB_OK, 0, "");
    // The answer times 10, plus 1 if the owner is enabled again, reports both results through one
    // int.
    return result * 10 + (IsWindowEnabled(owner.Handle()) ? 1 : 0);
  });
  HWND box = run.Find();
  // The owner is looked up from the test thread while the box is open, to check that it is
  // disabled and owns the box.
  HWND owner = FindWindowA("VkBoxOwner", nullptr);
  ASSERT_NE(owner, nullptr);
  Look(box);
  EXPECT_FALSE(IsWindowEnabled(owner));
  EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
  PostKey(box, WM_KEYDOWN, VK_RETURN);
  EXPECT_EQ(run.Result(), IDOK * 10 + 1);
}

TEST(VMsgBox, AHiddenRunShowsNothingAndAnswersTheDefault) {
  test::LogCapture log;
  SetMsgBoxHidden(true);
  // No box appears, and the default button answers: MB_DEFBUTTON2 of Yes/No gives IDNO.
  EXPECT_EQ(ShowMsgBox(kMsgBoxStandard, "Space <B>low</B>", "Attention", 0, MB_YESNO | MB_DEFBUTTON2, 0, ""), IDNO);
  EXPECT_TRUE(MsgBoxConfirm(kMsgBoxStandard, "Go on?"));  // Yes is its default
  EXPECT_TRUE(MsgBoxOkCancel(kMsgBoxStandard, "Disk?"));
  SetMsgBoxHidden(false);
  EXPECT_EQ(FindWindowA("VMsgBox", nullptr), nullptr);
  // The log shows title and body with the markup removed, and Result=7 is the IDNO returned.
  EXPECT_NE(log.Text().find("Attention: Space low - Result=7"), std::string::npos) << log.Text();
}

}  // namespace
}  // namespace vk
