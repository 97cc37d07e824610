// Edit boxes of our templates on Windows never show a text cut without a
// sign. The system's edit control shows a text wider than its box from its
// start, cut at the edge ("-20547" as "-2054"); with the keyboard it scrolls
// to the caret (ES_AUTOHSCROLL), so the whole text can be read and edited.
// Without the keyboard, such a box now draws the text ending in an
// ellipsis. Only the drawing changes: WM_GETTEXT gives the whole text, and
// so does the screen-reader interface, which reads the edit's text.
#pragma once

#include <windows.h>

namespace velmark::win {

// Gives every edit box of `dialog` that drawing; when the dialog is made.
void ShowCutTextIn(HWND dialog);

// Whether the edit box draws its text cut, with an ellipsis, now: its text
// is wider than its box and it does not have the keyboard.
bool ShowsTextCut(HWND edit);

}  // namespace velmark::win
