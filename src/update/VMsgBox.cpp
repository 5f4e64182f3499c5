// The message box window. One box at a time: its state is module-wide and
// lives exactly as long as the box (font, class, timer), apart from the font
// settings and the rich-edit library, which stay for the program.
#include "update/VMsgBox.h"

#include <richedit.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/VSUB.h"
#include "system/UtilsSysInfo.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/Win64.h"
#include "system/WinOwners.h"
#include "update/VMsgBoxMarkup.h"
#include "update/VMsgBoxWait.h"

namespace vk {

namespace {

// Registered at the start of each RunBox and unregistered at its end.
constexpr char kBoxClass[] = "VMsgBox";
// Buttons use their result values as control ids, so WM_COMMAND reads the result straight from the
// id; clicks reported with this id are ignored.
constexpr int kTextId = 100;
constexpr UINT_PTR kTimeoutTimer = 1;
constexpr COLORREF kBandColour = RGB(0, 78, 152);

// The first group carries over between boxes; the second describes the box on screen and is
// cleared by ResetBox or set anew by RunBox.
struct MsgBoxState {
  // Settings of later boxes.
  std::string face = "Tahoma";
  int sizePoints = 8;
  int charset = DEFAULT_CHARSET;
  bool hidden = false;
  ModuleHandle richEdit;  // loaded on first use, kept for the program
  bool richEditTried = false;
  // 0 until RegisterQueryCancelAutoPlay runs; while a box is up it answers this message with 1,
  // which asks the shell to cancel AutoPlay.
  UINT autoPlayMessage = 0;

  // The box on screen.
  GdiObject<HFONT> font;
  HICON icon = nullptr;
  int result = 0;
  std::vector<MsgButton> set;
  // Indexed like set; only the first ButtonCount() entries are used.
  HWND buttons[3] = {};
  // The index FocusButton last chose, -1 before any; FocusedButton falls back to it.
  int focused = -1;
  uint32_t timeoutMs = 0;
  // Disabled while the box runs and enabled again by CloseBox.
  HWND previousActive = nullptr;
  // Set by WM_DESTROY, and ends RunBox's message loop.
  bool done = false;
  // The size the rich-edit control last asked for through EN_REQUESTRESIZE.
  int requestedWidth = 0;
  int requestedHeight = 0;
};

MsgBoxState& State() {
  static MsgBoxState state;
  return state;
}

HMODULE RichEditLibrary() {
  MsgBoxState& s = State();
  // One attempt only: a failed load is not retried until ResetMsgBoxState clears the flag, and
  // meanwhile the text falls back to a plain edit control.
  if (!s.richEditTried) {
    s.richEditTried = true;
    s.richEdit.Reset(LoadSystemLibrary("RICHED32.DLL"));
  }
  return s.richEdit.Get();
}

int ButtonCount() { return static_cast<int>(State().set.size()); }

void FocusButton(int index) {
  MsgBoxState& s = State();
  if (index < 0 || index >= ButtonCount()) return;
  // Exactly one button carries the default style, so the default highlight follows the focus.
  for (int i = 0; i < ButtonCount(); ++i)
    SendMessageA(s.buttons[i], BM_SETSTYLE, i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  SetFocus(s.buttons[index]);
  s.focused = index;
}

int FocusedButton() {
  MsgBoxState& s = State();
  HWND focus = GetFocus();
  for (int i = 0; i < ButtonCount(); ++i)
    if (s.buttons[i] == focus) return i;
  // When focus is outside the buttons, the button FocusButton last chose still counts.
  return s.focused;
}

void CloseBox(HWND box) {
  MsgBoxState& s = State();
  // The caller's window comes back before the box goes, so that activation
  // returns to it and not to another program.
  if (s.previousActive) {
    EnableWindow(s.previousActive, TRUE);
    SetActiveWindow(s.previousActive);
    SetFocus(s.previousActive);
  }
  // The timer dies before the window, so no time-out can fire on a closed box; DestroyWindow sends
  // WM_DESTROY, which sets done.
  KillTimer(box, kTimeoutTimer);
  DestroyWindow(box);
}

void Choose(HWND box, int index) {
  // An index outside the set gives 0. The time-out passes index 0, so it picks the first button's
  // result, or 0 when there are no buttons.
  State().result = index >= 0 && index < ButtonCount() ? State().set[index].result : 0;
  CloseBox(box);
}

void Paint(HWND box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box, &ps);
  RECT client;
  GetClientRect(box, &client);
  // Layout from the bottom: a 35-pixel button-face strip, a white line and a dark line above it,
  // and a 54-pixel band down the left above those lines. Example: client height 150 puts the dark
  // line at 113, the white one at 114 and the strip from 115.
  const int ch = client.bottom;
  auto fill = [&](int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{left, top, right, bottom};
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc, &r, brush.Get());
  };
  fill(0, 0, client.right, ch, GetSysColor(COLOR_WINDOW));
  fill(0, ch - 37, client.right, ch - 36, GetSysColor(COLOR_3DDKSHADOW));
  fill(0, ch - 36, client.right, ch - 35, RGB(255, 255, 255));
  fill(0, ch - 35, client.right, ch, GetSysColor(COLOR_BTNFACE));
  fill(0, 0, 54, ch - 37, kBandColour);
  if (State().icon) DrawIcon(dc, 11, 20, State().icon);
  EndPaint(box, &ps);
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardDispatch(
      [&]() -> LRESULT {
        MsgBoxState& s = State();
        switch (message) {
          case WM_CREATE:
            // RunBox stores timeoutMs before creating the window, so it is already set here; 0
            // means no time-out.
            if (s.timeoutMs > 0) SetTimer(box, kTimeoutTimer, s.timeoutMs, nullptr);
            return 0;
          case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != kTextId) {
              s.result = LOWORD(wParam);
              CloseBox(box);
            }
            return 0;
          case WM_TIMER:
            if (wParam == kTimeoutTimer) Choose(box, 0);
            return 0;
          case WM_CLOSE:
            CloseBox(box);
            return 0;
          case WM_DESTROY:
            // The font goes with the window; RunBox creates a new one for the next box.
            s.font.Reset();
            s.done = true;
            return 0;
          case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->code == EN_REQUESTRESIZE) {
              // The rich-edit control sends this during EM_REQUESTRESIZE, so SizeTextControl can
              // read the size as soon as SendMessageA returns.
              const RECT& rc = reinterpret_cast<REQRESIZE*>(lParam)->rc;
              s.requestedWidth = rc.right - rc.left;
              s.requestedHeight = rc.bottom - rc.top;
            }
            return 0;
          }
          case WM_PAINT:
            Paint(box);
            return 0;
          case WM_ERASEBKGND:
            // Paint fills the whole client area, so nothing needs erasing first.
            return 1;
        }
        // The check on 0 keeps an unregistered id from matching WM_NULL.
        if (message != 0 && message == s.autoPlayMessage) return 1;
        return DefWindowProcA(box, message, wParam, lParam);
      },
      LRESULT(0));
}

// The keyboard rules, before a message of the modal loop is dispatched; true
// when the message has been used up.
bool HandleKey(HWND box, const MSG& msg) {
  const int count = ButtonCount();
  // Alt plus a letter picks the matching button directly.
  if (msg.message == WM_SYSCHAR) {
    int chosen = AltKeyButton(State().set, static_cast<char>(msg.wParam));
    if (chosen < 0) return false;
    Choose(box, chosen);
    return true;
  }
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_ESCAPE:
      // Escape always closes with 0, even when the Close item is greyed.
      State().result = 0;
      CloseBox(box);
      return true;
    case VK_LEFT:
    case VK_UP:
      FocusButton(NextButtonIndex(FocusedButton(), -1, count));
      // Consumed only when there are buttons to move between.
      return count > 0;
    case VK_TAB:
    case VK_RIGHT:
    case VK_DOWN:
      FocusButton(NextButtonIndex(FocusedButton(), 1, count));
      return count > 0;
    case VK_RETURN: {
      int focused = FocusedButton();
      // Enter with no button focused passes on to the focused control.
      if (focused < 0 || focused >= count) return false;
      Choose(box, focused);
      return true;
    }
  }
  // Any other key: for letters the virtual-key code is the upper-case letter, which
  // LetterKeyButton maps to a button index.
  int chosen = LetterKeyButton(State().set, static_cast<char>(msg.wParam));
  if (chosen < 0) return false;
  Choose(box, chosen);
  return true;
}

struct TextMeasure {
  int lineHeight = 0;
  std::vector<int> widths;
};

TextMeasure MeasureText(HWND control, HFONT font, const std::string& text) {
  TextMeasure m;
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // One line's height with the font's external leading; one pixel more for that one face.
  m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  if (SameTextTrimmed(State().face, "MS PGothic")) m.lineHeight += 1;
  // An empty message is measured as one space, so there is always a line to size.
  for (const std::string& line : MsgTextLines(text.empty() ? std::string(" ") : text)) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, line.c_str(), static_cast<int>(line.size()), &extent);
    m.widths.push_back(extent.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return m;
}

// Sizes the text control to the estimate; with bold text, which is wider,
// widens it until the control needs no more height than estimated.
void SizeTextControl(HWND control, const Size2& estimate, bool hasBold) {
  MsgBoxState& s = State();
  // EM_REQUESTRESIZE makes the rich-edit control report its needed size into requestedWidth and
  // requestedHeight.
  auto sizeTo = [&](int width) {
    SetWindowPos(control, nullptr, 0, 0, width, estimate.height, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(control, EM_REQUESTRESIZE, 0, 0);
  };
  sizeTo(estimate.width + 10);
  if (!hasBold) return;
  int widest = estimate.width;
  // Up to 21 tries, widening 10 pixels at a time from the estimate to 200 above it;
  // requestedHeight is cleared each time, so a try that gets no report counts as fitting.
  for (int i = 0; i <= 20; ++i) {
    s.requestedHeight = 0;
    sizeTo(estimate.width + 10 * i);
    widest = std::max(widest, s.requestedWidth);
    if (s.requestedHeight <= estimate.height) return;
  }
  // No width fitted: the widest width the control asked for, plus the same 10-pixel margin.
  SetWindowPos(control, nullptr, 0, 0, widest + 10, estimate.height, SWP_NOMOVE | SWP_NOZORDER);
}

HWND CreateTextControl(HWND box, const MsgMarkup& markup, uint32_t flags) {
  MsgBoxState& s = State();
  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY;
  if (flags & kMbRightAlign) style |= ES_RIGHT;
  DWORD exStyle = flags & kMbRtlReading ? WS_EX_RTLREADING : 0;
  // RICHEDIT is the class the RICHED32 library registers; a plain EDIT control takes no bold
  // ranges.
  const bool rich = RichEditLibrary() != nullptr;
  // Without the rich-edit library the text still shows, only not in bold.
  HWND control = CreateWindowExA(exStyle, rich ? "RICHEDIT" : "EDIT", "", style, 0, 0, 0, 0, box,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(kTextId)), GetModuleHandleA(nullptr),
                                 nullptr);
  if (!control) return nullptr;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.Get()), FALSE);
  if (rich) {
    // The limit is raised to the text's length, so a long message is not cut at the control's
    // default limit.
    SendMessageA(control, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(markup.text.size() + 1));
    SendMessageA(control, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_WINDOW));
    // Asks for EN_REQUESTRESIZE notices, which SizeTextControl depends on.
    SendMessageA(control, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
  }
  SetWindowTextA(control, markup.text.c_str());
  if (rich) {
    for (const BoldRange& range : markup.bold) {
      CHARRANGE selection{static_cast<LONG>(range.start), static_cast<LONG>(range.end)};
      SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selection));
      CHARFORMATA format{};
      format.cbSize = sizeof format;
      // The mask names four effects but only bold is set, so each range is made bold and the other
      // three are cleared.
      format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
      format.dwEffects = CFE_BOLD;
      SendMessageA(control, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    }
    // Collapses the selection to the start so no text is left highlighted.
    CHARRANGE none{0, 0};
    SendMessageA(control, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&none));
  }
  return control;
}

// Clears only the per-box fields that the loop and key handling read; timeoutMs, icon, font and
// previousActive are set anew by RunBox.
void ResetBox() {
  MsgBoxState& s = State();
  s.result = 0;
  s.set.clear();
  for (HWND& button : s.buttons) button = nullptr;
  s.focused = -1;
  s.done = false;
  s.requestedWidth = s.requestedHeight = 0;
}

// Shows one box modally and returns the chosen result. It disables the caller's window, creates
// the window, sizes the text and then the box, places the buttons and loops until WM_DESTROY sets
// done; the class is unregistered on every path.
int RunBox(HWND owner, const std::string& message, std::string_view caption, uint32_t timeoutMs, uint32_t flags,
           std::string_view buttonList) {
  MsgBoxState& s = State();
  ResetBox();
  s.timeoutMs = timeoutMs;
  s.set = MsgBoxButtons(flags, buttonList);
  const MsgMarkup markup = ParseMsgMarkup(message);

  s.previousActive = GetActiveWindow();
  // Disabling the active window makes the box modal to it; CloseBox or the failure branch below
  // enables it again.
  if (s.previousActive) EnableWindow(s.previousActive, FALSE);
  // Owner values 0 to 2 are modes, not windows, and the previously active window becomes the
  // parent instead.
  HWND parent = reinterpret_cast<uintptr_t>(owner) > 2 ? owner : s.previousActive;
  HINSTANCE instance = GetModuleHandleA(nullptr);

  // A negative height asks for a character height in pixels, points × pixels per inch / 72.
  // Example: 8 points at 96 pixels per inch gives -10.
  s.font.Reset(CreateFontA(-(s.sizePoints * ScreenPixelsPerInch() / 72), 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE,
                       static_cast<BYTE>(s.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FF_SWISS, s.face.c_str()));
  const int iconId = MsgBoxIconId(flags);
  // A system icon chosen by the flags, else the program's own icon resource.
  s.icon = iconId ? LoadIconA(nullptr, MAKEINTRESOURCEA(iconId)) : LoadIconA(instance, "MainIcon");

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = BoxProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kBoxClass;
  RegisterClassA(&wc);

  const std::string title(caption);
  // Created off-screen at 10 × 10, so the text control can be measured before the box's real size
  // is known.
  HWND box = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kBoxClass, title.c_str(),
                             WS_VISIBLE | WS_CAPTION | WS_SYSMENU, -100, -100, 10, 10, parent, nullptr, instance,
                             nullptr);
  if (box) {
    if (flags & kMbNoClose) EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    HWND text = CreateTextControl(box, markup, flags);
    if (text) {
      TextMeasure measure = MeasureText(text, s.font.Get(), markup.text);
      // Bold ranges turn on the widening search in SizeTextControl.
      SizeTextControl(text, EstimateTextSize(measure.widths, measure.lineHeight), !markup.bold.empty());
    }
    RECT tr{};
    if (text) GetWindowRect(text, &tr);
    // Without a text control tw and th are 0, and the box is sized for the buttons alone.
    const int tw = tr.right - tr.left, th = tr.bottom - tr.top;
    Size2 outer = MsgBoxOuterSize(tw, th, GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME),
                                  GetSystemMetrics(SM_CYCAPTION));
    POINT at = CenterInWorkArea(outer.width, outer.height);
    // In developer mode, a box whose message holds that text is moved 150 pixels right and down
    // from the centre.
    if (DeveloperMode() && message.find("Do you want to store the new Entry in") != std::string::npos) {
      at.x += 150;
      at.y += 150;
    }
    SetWindowPos(box, nullptr, at.x, at.y, outer.width, outer.height, SWP_NOZORDER);
    ShowWindow(box, SW_SHOW);

    RECT client;
    // Read after the final resize, so text and buttons are placed against the real frame.
    GetClientRect(box, &client);
    if (text) {
      Rect4 r = MsgTextPlacement(client.right, client.bottom, tw, th);
      SetWindowPos(text, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER);
    }
    const int count = ButtonCount();
    for (int i = 0; i < count; ++i) {
      Rect4 r = MsgButtonPlacement(client.right, client.bottom, i, count);
      // The control id is the button's result, which WM_COMMAND passes back.
      s.buttons[i] = CreateWindowExA(0, "Button", s.set[i].caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                     r.x, r.y, r.width, r.height, box,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(s.set[i].result)), instance,
                                     nullptr);
      SendMessageA(s.buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(s.font.Get()), FALSE);
    }
    if (count > 0) FocusButton(DefaultButtonIndex(flags, count));

    MSG msg;
    while (!s.done) {
      BOOL got = GetMessageA(&msg, nullptr, 0, 0);
      // 0 is WM_QUIT and -1 a failure; either ends the box with result 0.
      if (got <= 0) {
        // The program is ending: the quit stays for its own loop.
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
        s.result = 0;
        CloseBox(box);
        break;
      }
      // Only keys aimed at the box or its children go through HandleKey; all other messages, those
      // for other windows included, are dispatched as usual.
      if (msg.hwnd == box || IsChild(box, msg.hwnd)) {
        if (HandleKey(box, msg)) continue;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      LogKeptDispatchError("ShowMsgBox");
    }
  } else {
    // The window failed: the font is released here since no WM_DESTROY comes, and the result stays
    // 0 from ResetBox.
    s.font.Reset();
    if (s.previousActive) EnableWindow(s.previousActive, TRUE);
  }
  UnregisterClassA(kBoxClass, instance);
  return s.result;
}

std::string CaptionItem(std::string_view caption, int item) {
  // An empty caption takes the built-in caption with that index.
  return caption.empty() ? SUB::Item(kBuiltInCaptions, item) : std::string(caption);
}
std::string_view ButtonsOrBuiltIn(std::string_view buttons) { return buttons.empty() ? kBuiltInButtons : buttons; }

}  // namespace

int ShowMsgBox(HWND owner, std::string_view message, std::string_view caption, uint32_t timeoutMs, uint32_t flags,
               int charset, std::string_view buttons) {
  // A right-to-left charset adds right alignment and right-to-left reading.
  if (IsRightToLeftCharset(charset)) flags |= kMbRightAlign | kMbRtlReading;
  // owner doubles as a mode: 0 wraps the message with StandardModeMessage, 2 greys the Close item,
  // and other values are passed on as the owner.
  const intptr_t mode = reinterpret_cast<intptr_t>(owner);
  std::string text(message);
  if (mode == 0) text = StandardModeMessage(caption, message);
  if (mode == 2) flags |= kMbNoClose;
  // A hidden run shows no window: it answers the default button's result at once, or 0 with no
  // buttons, and logs the message with its markup stripped.
  if (State().hidden) {
    const std::vector<MsgButton> set = MsgBoxButtons(flags, ButtonsOrBuiltIn(buttons));
    const int result = set.empty() ? 0 : set[DefaultButtonIndex(flags, static_cast<int>(set.size()))].result;
    Log() << LogProcessId() << " MsgBox not shown (hidden run): " << caption << ": "
          << ParseMsgMarkup(message).text << " - Result=" << result << LogEnd;
    return result;
  }
  const int result = RunBox(owner, text, caption, timeoutMs, flags, ButtonsOrBuiltIn(buttons));
  YieldFor(0, 100);
  return result;
}

void MsgBoxError(HWND owner, std::string_view message, std::string_view caption, int charset,
                 std::string_view buttons) {
  ShowMsgBox(owner, message, CaptionItem(caption, 0), 0, MB_ICONHAND | MB_OK, charset, ButtonsOrBuiltIn(buttons));
}

void MsgBoxAttention(HWND owner, std::string_view message, std::string_view caption, uint32_t timeoutMs,
                     int charset, std::string_view buttons) {
  ShowMsgBox(owner, message, CaptionItem(caption, 1), timeoutMs, MB_ICONEXCLAMATION | MB_OK, charset,
             ButtonsOrBuiltIn(buttons));
}

bool MsgBoxConfirm(HWND owner, std::string_view message, std::string_view caption, uint32_t timeoutMs, int charset,
                   std::string_view buttons) {
  // True only for IDYES; Escape or a failed box gives 0, hence false.
  return ShowMsgBox(owner, message, CaptionItem(caption, 2), timeoutMs, MB_ICONQUESTION | MB_YESNO, charset,
                    ButtonsOrBuiltIn(buttons)) == IDYES;
}

bool MsgBoxOkCancel(HWND owner, std::string_view message, std::string_view caption, int charset,
                    std::string_view buttons) {
  return ShowMsgBox(owner, message, CaptionItem(caption, 2), 0, MB_ICONQUESTION | MB_OKCANCEL, charset,
                    ButtonsOrBuiltIn(buttons)) == IDOK;
}

void SetMsgBoxFont(std::string_view face, int sizePoints, int charset) {
  State().face = face;
  State().charset = charset;
  // 0 keeps the current size, while face and charset are always replaced; the new font takes
  // effect with the next box, since RunBox creates it.
  if (sizePoints != 0) State().sizePoints = sizePoints;
}

void ResetMsgBoxState() {
  // Unloads the rich-edit library and allows one more load attempt; sizePoints, charset and hidden
  // stay as they are.
  MsgBoxState& s = State();
  s.richEdit.Reset();
  s.richEditTried = false;
  s.face.clear();
}

UINT QueryCancelAutoPlayMessage() { return State().autoPlayMessage; }
UINT RegisterQueryCancelAutoPlay() {
  // Registered once; a failed registration returns 0 and is tried again on the next call.
  if (State().autoPlayMessage == 0) State().autoPlayMessage = RegisterWindowMessageA("QueryCancelAutoPlay");
  return State().autoPlayMessage;
}

void SetMsgBoxHidden(bool hidden) { State().hidden = hidden; }
bool MsgBoxHidden() { return State().hidden; }

}  // namespace vk
