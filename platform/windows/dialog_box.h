// Dialogs from our templates on Windows. Included after the system's headers
// by platform/windows/system.h, which is platform/win32.h on Windows: a
// dialog run by template identifier, as the editor and the shell ask for
// one, goes to the program's table (given with UseDialogTemplates, declared
// in platform/dialog_template.h), which becomes a template in memory with the
// dialog font of the run. Anything else (a name, an identifier the table
// lacks) goes to the system's resources.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmark::win {

struct DialogTemplate;  // platform/dialog_template.h

// DialogBoxParamA for our templates: the same arguments, the same result
// (EndDialog's value, or -1 when the dialog can not be created).
INT_PTR WINAPI DialogBoxFromTable(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                  DLGPROC proc, LPARAM init_param);

// Registers the common controls' trackbar class "msctls_trackbar32", which
// the editor's template names, once per run; false when it could not.
bool TrackbarClassReady();

// The dialog font's size in points for a screen whose work area (the
// screen without the taskbar) is `work_area`: the largest from
// kFullDialogFontPoints down to kSmallestDialogFontPoints at which the
// largest of the program's dialogs, title bar and frame included, fits in
// it; the smallest when none does (or no table was given).
WORD DialogFontPointsFor(const RECT& work_area);
// The outer size, title bar and frame included, of a dialog of that
// template at that size of the dialog font, worked out from the font as the
// dialog manager works it out, without making a window. Empty when the font
// cannot be made.
SIZE DialogWindowSize(const DialogTemplate& tmpl, WORD points);
// The size of the run, chosen once for the primary screen's work area.
WORD DialogFontPoints();
inline constexpr WORD kFullDialogFontPoints = 10;
inline constexpr WORD kSmallestDialogFontPoints = 5;
inline constexpr WORD kCaptionPoints = 8;
inline constexpr WORD kSmallestCaptionPoints = kSmallestDialogFontPoints - 1;

// Captions that fit their controls. A caption the program gave (a label, a
// button, a check box, a group box) that its control cannot hold at the
// dialog's size gets the same face a point smaller, then another, for that
// control alone, until it fits; below kSmallestCaptionPoints (a point under
// the smallest dialog font: 8 pixels at 150 %) it is not made smaller. On a dialog smaller than kCaptionPoints a caption gets that
// size where it fits. The largest size that fits wins, so no caption that
// fits at 8 points gets less. The text the user types (the boxes, the
// lists) keeps the dialog's size. Every dialog from the table is fitted as
// it is made; the fonts live as long as the fitter.
class CaptionFitter {
  public:
    // `dialog` was made with the dialog font at `points`.
    void Fit(HWND dialog, WORD points);

    struct FontDeleter {
        void operator()(HFONT font) const;
    };
    using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

  private:
    // The dialog's font at `points`, made on the first call for that size.
    HFONT FontOfSize(HFONT dialog_font, WORD points, int dpi);

    std::vector<std::pair<WORD, OwnedFont>> fonts_;
};
// The face every template names; the system maps it to its dialog font.
inline constexpr wchar_t kDialogFontFace[] = L"MS Shell Dlg";

}  // namespace velmark::win

// The code above the platform calls the system's name; the call comes here.
#define DialogBoxParamA ::velmark::win::DialogBoxFromTable
