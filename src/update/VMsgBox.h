// The launcher's message box (unit VMsgBox): one modal box at a time, its text
// in a read-only rich-edit control that understands the markup of
// VMsgBoxMarkup.h (<P>, <T>, <B>...</B>). It takes the system message box's
// flag word and returns the system's result numbers (1 OK, 2 Cancel, 3 Abort,
// 4 Retry, 5 Ignore, 6 Yes, 7 No; 0 closed without a button), so callers use
// it as they would the system's.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "update/VMsgBoxLayout.h"

namespace vk {

// The owner of a box: a window handle (any value above 2) or one of these
// modes, in which the box is owned by the active window.
inline HWND MsgBoxMode(int mode) { return reinterpret_cast<HWND>(static_cast<intptr_t>(mode)); }
inline const HWND kMsgBoxStandard = MsgBoxMode(0);      // caption repeated as a bold first line
inline const HWND kMsgBoxPlain = MsgBoxMode(1);         // the message alone
inline const HWND kMsgBoxPlainNoClose = MsgBoxMode(2);  // ... and the Close item greyed

// Shows the box and returns the result number. message is markup, caption the
// title; timeoutMs 0 means none (at the time-out the first button is chosen);
// charset 177 or 178 makes the text right-aligned and right to left; buttons
// is a button list in the built-in order (empty: the built-in list).
// In a hidden run (SetMsgBoxHidden) nothing is shown: the message goes to the
// log and the default button's result comes back (0 for a box without
// buttons), since nobody could answer the box.
int ShowMsgBox(HWND owner, std::string_view message, std::string_view caption, uint32_t timeoutMs, uint32_t flags,
               int charset, std::string_view buttons);

// Front ends with their defaults: an empty caption becomes the caption list's
// item ("Error", "Attention", "Confirm"), empty buttons the built-in list.
void MsgBoxError(HWND owner, std::string_view message, std::string_view caption = "", int charset = 0,
                 std::string_view buttons = "");
void MsgBoxAttention(HWND owner, std::string_view message, std::string_view caption = "", uint32_t timeoutMs = 0,
                     int charset = 0, std::string_view buttons = "");
// True exactly for Yes.
bool MsgBoxConfirm(HWND owner, std::string_view message, std::string_view caption = "", uint32_t timeoutMs = 0,
                   int charset = 0, std::string_view buttons = "");
// True exactly for OK.
bool MsgBoxOkCancel(HWND owner, std::string_view message, std::string_view caption = "", int charset = 0,
                    std::string_view buttons = "");

// Face and character set of later boxes; the size (points) only when not 0.
void SetMsgBoxFont(std::string_view face, int sizePoints, int charset);
// At program end: releases the rich-edit library and forgets the font face.
void ResetMsgBoxState();

// The message number of "QueryCancelAutoPlay" once registered, else 0; the
// box and the main window answer it with 1 so that AutoPlay stays quiet.
UINT QueryCancelAutoPlayMessage();
// Registers it (the extraction does when it asks for the next disk).
UINT RegisterQueryCancelAutoPlay();

// A hidden run (no window, no prompts): boxes are logged, not shown.
void SetMsgBoxHidden(bool hidden);
bool MsgBoxHidden();

}  // namespace vk
