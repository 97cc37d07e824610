#include "resources/dialog_templates.h"

#include <array>

#include "resources/control_ids.h"

namespace velmark::resources {
namespace {

// WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
constexpr std::uint32_t kDialogStyle = 0x80C80080;

// {order, id, class, atom, style, x, y, cx, cy, text}
// clang-format off
constexpr DialogItemTemplate kEditorItems[] = {
    {1, 1, "button", 0x0080, 0x50010001, 340, 455, 35, 15, "Close"},  // default push button: exit: asks for confirmation, then ends the editor
    {2, 1040, "button", 0x0080, 0x50010000, 285, 435, 35, 15, "SAVE"},  // push button: save the document
    {3, 1041, "button", 0x0080, 0x50010000, 285, 455, 35, 15, "LOAD"},  // push button: load a document
    {4, -1, "button", 0x0080, 0x50000007, 105, 240, 270, 190, "Operating Conditions"},  // group box: frames the conditions of the current pattern
    {5, 1051, "listbox", 0x0083, 0x50A10103, 105, 30, 95, 185, ""},  // list box: command list: the 40 row labels of the current pattern; its selection is the current row
    {6, -1, "button", 0x0080, 0x50000007, 205, 25, 170, 190, ""},  // group box: frames the command row fields
    {7, 1052, "combobox", 0x0085, 0x50210003, 210, 45, 85, 346, ""},  // combo box: type; Type table, 20 entries
    {8, 2053, "edit", 0x0081, 0x50810080, 240, 65, 25, 12, ""},  // edit box: params[1]
    {9, 2005, "edit", 0x0081, 0x50810080, 210, 65, 25, 12, ""},  // edit box: params[0]
    {10, -1, "static", 0x0082, 0x50020000, 210, 35, 20, 10, "Type"},  // label: caption of 1052
    {11, 1054, "button", 0x0080, 0x50010003, 210, 115, 75, 10, "Has not ended"},  // check box: FLAG_NOT_ENDED
    {12, 1097, "button", 0x0080, 0x50010003, 210, 105, 25, 10, "End"},  // check box: FLAG_END
    {13, 2098, "edit", 0x0081, 0x50810080, 270, 65, 25, 12, ""},  // edit box: params[2], the special-command number when type is 16
    {14, 1099, "button", 0x0080, 0x50010003, 215, 155, 85, 10, "Hit immediately after"},  // check box: FLAG_HIT_IMMEDIATELY_AFTER
    {15, 1100, "button", 0x0080, 0x50010003, 215, 165, 95, 10, "Guard Offset Balance"},  // check box: FLAG_GUARD_OFFSET_BALANCE
    {16, -1, "button", 0x0080, 0x50000007, 210, 145, 120, 35, ""},  // group box: frames 1099 and 1100
    {17, -1, "static", 0x0082, 0x50020000, 210, 87, 50, 10, "D-Pad Input"},  // label: caption of 1055
    {18, 1102, "button", 0x0080, 0x50010000, 12, 14, 25, 10, "Name"},  // push button: rename the current pattern through the NameDialog
    {19, 1042, "listbox", 0x0083, 0x50A10103, 5, 30, 95, 290, ""},  // list box: pattern list: the 100 pattern labels; its selection is the current pattern
    {20, 1104, "button", 0x0080, 0x50010003, 210, 200, 90, 10, "Extra Command Flags"},  // check box: FLAG_EXTRA_COMMAND
    {21, 1105, "button", 0x0080, 0x50010000, 40, 0, 25, 10, "Copy"},  // push button: copy the current pattern into the PatternClipboard
    {22, 1106, "button", 0x0080, 0x50010000, 70, 0, 25, 10, "Paste"},  // push button: paste the PatternClipboard over the current pattern
    {23, 1107, "button", 0x0080, 0x50010000, 142, 0, 25, 10, "Copy"},  // push button: copy the current row into the CommandClipboard
    {24, 1108, "button", 0x0080, 0x50010000, 142, 14, 25, 10, "Paste"},  // push button: paste the CommandClipboard over the current row
    {25, 1109, "button", 0x0080, 0x50010000, 40, 0, 25, 10, "Copy"},  // push button: nothing: no handler; lies beneath 1105
    {26, 1110, "button", 0x0080, 0x50010000, 70, 0, 25, 10, "Paste"},  // push button: nothing: no handler; lies beneath 1106
    {27, 1055, "combobox", 0x0085, 0x50210003, 265, 85, 65, 160, ""},  // combo box: dpad; D-pad table, 9 entries
    {28, 2101, "edit", 0x0081, 0x50810080, 300, 65, 25, 12, ""},  // edit box: params[3]
    {29, 2103, "edit", 0x0081, 0x50810080, 330, 65, 25, 12, ""},  // edit box: params[4]
    {30, 1057, "edit", 0x0081, 0x50810080, 160, 250, 20, 12, ""},  // edit box: range_min
    {31, 1058, "edit", 0x0081, 0x50810080, 210, 250, 20, 12, ""},  // edit box: range_max
    {32, -1, "static", 0x0082, 0x50020000, 110, 252, 22, 10, "Range"},  // label: caption of the range row
    {33, -1, "static", 0x0082, 0x50020002, 135, 252, 22, 10, "Min"},  // right label: caption of 1057
    {34, -1, "static", 0x0082, 0x50020002, 185, 252, 21, 10, "Max"},  // right label: caption of 1058
    {35, 1111, "msctls_trackbar32", 0, 0x50010018, 145, 382, 115, 10, "Slider1"},  // trackbar: weight (word 25), 0 to 100
    {36, -1, "static", 0x0082, 0x50020002, 110, 382, 35, 10, "Weight: "},  // right label: caption of 1111 (the text ends in a blank)
    {37, 1060, "edit", 0x0081, 0x50810880, 260, 380, 20, 12, ""},  // read-only edit box: shows weight as a number
    {38, 1059, "edit", 0x0081, 0x50810880, 210, 5, 70, 10, ""},  // read-only edit box: status label "EDIT   %3d-%2d" with the current pattern and row
    {39, 1112, "button", 0x0080, 0x50010003, 290, 395, 55, 10, "COMFLG Use"},  // check box: comflg_use
    {40, 1061, "edit", 0x0081, 0x50810080, 350, 395, 20, 12, ""},  // edit box: comflg_value
    {41, 1056, "combobox", 0x0085, 0x50210003, 305, 305, 65, 160, ""},  // combo box: opp_status_1; Status table, 5 entries
    {42, 1062, "combobox", 0x0085, 0x50210003, 305, 320, 65, 160, ""},  // combo box: opp_status_2; Opponent status 2 table, 3 entries
    {43, -1, "static", 0x0082, 0x50020002, 260, 308, 45, 10, "Opp. Status 1"},  // right label: caption of 1056
    {44, -1, "static", 0x0082, 0x50020002, 260, 323, 45, 10, "Opp. Status 2"},  // right label: caption of 1062
    {45, 1113, "button", 0x0080, 0x50010003, 110, 310, 120, 10, "Attack Judgement Occurance"},  // check box: attack_judgement
    {46, 1063, "edit", 0x0081, 0x50810080, 195, 340, 20, 12, ""},  // edit box: animation_ani
    {47, 1064, "edit", 0x0081, 0x50810080, 235, 340, 20, 12, ""},  // edit box: animation_pat
    {48, -1, "static", 0x0082, 0x50020000, 180, 341, 15, 10, "Ani:"},  // label: caption of 1063
    {49, -1, "static", 0x0082, 0x50020000, 220, 341, 15, 10, "Pat:"},  // label: caption of 1064
    {50, 1114, "button", 0x0080, 0x50010003, 110, 340, 68, 10, "Animation Type"},  // check box: animation_type
    {51, 1065, "combobox", 0x0085, 0x50210003, 305, 270, 65, 160, ""},  // combo box: my_status; Status table, 5 entries
    {52, -1, "static", 0x0082, 0x50020002, 265, 272, 40, 10, "My Status:"},  // right label: caption of 1065
    {53, 1115, "button", 0x0080, 0x50010003, 110, 263, 50, 10, "Y-Axis Ref."},  // check box: y_axis_ref
    {54, 1066, "edit", 0x0081, 0x50810080, 190, 262, 20, 12, ""},  // edit box: y_min
    {55, 1067, "edit", 0x0081, 0x50810080, 240, 262, 20, 12, ""},  // edit box: y_max
    {56, -1, "static", 0x0082, 0x50020002, 165, 264, 20, 10, "Min"},  // right label: caption of 1066
    {57, -1, "static", 0x0082, 0x50020002, 215, 264, 20, 10, "Max"},  // right label: caption of 1067
    {58, -1, "button", 0x0080, 0x50000007, 5, 430, 270, 40, "Detailed Information"},  // group box: frames the document-wide setting
    {59, 1116, "msctls_trackbar32", 0, 0x50010018, 45, 452, 115, 10, "Slider1"},  // trackbar: guard_percent, 0 to 100
    {60, -1, "static", 0x0082, 0x50020000, 10, 452, 35, 10, "Guard %:"},  // label: caption of 1116
    {61, 1043, "edit", 0x0081, 0x50810880, 160, 450, 20, 12, ""},  // read-only edit box: shows guard_percent as a number
    {62, 1068, "combobox", 0x0085, 0x50210003, 305, 285, 65, 160, ""},  // combo box: my_health; Health table, 6 entries
    {63, -1, "static", 0x0082, 0x50020002, 264, 287, 40, 10, "My Health:"},  // right label: caption of 1068
    {64, 1117, "button", 0x0080, 0x50010003, 110, 320, 101, 10, "Opponent in Hitstun"},  // check box: opponent_in_hitstun
    {65, 1118, "button", 0x0080, 0x50010003, 315, 105, 55, 10, "Hold Button"},  // check box: FLAG_HOLD_BUTTON
    {66, 1069, "edit", 0x0081, 0x50810080, 305, 200, 20, 12, ""},  // edit box: extra_value
    {67, 1070, "combobox", 0x0085, 0x50210003, 305, 250, 65, 160, ""},  // combo box: action_type; Action type table, 3 entries
    {68, -1, "static", 0x0082, 0x50020002, 267, 253, 38, 10, "Action Type"},  // right label: caption of 1070
    {69, 1071, "edit", 0x0081, 0x50810080, 205, 410, 25, 12, ""},  // edit box: no_retry_frames
    {70, -1, "static", 0x0082, 0x50020000, 110, 412, 95, 10, "Frames to not retry on failure"},  // label: caption of 1071
    {71, 1123, "button", 0x0080, 0x50010000, 172, 0, 25, 10, "CopyF"},  // push button: copy the current row into the CommandClipboard and write it to the CommandExchangeFile
    {72, 1124, "button", 0x0080, 0x50010000, 172, 14, 25, 10, "PasteF"},  // push button: read the CommandExchangeFile into the CommandClipboard and paste it over the current row
    {73, 1125, "button", 0x0080, 0x50010000, 40, 14, 25, 10, "CopyF"},  // push button: copy the current pattern into the PatternClipboard and write it to the PatternExchangeFile
    {74, 1126, "button", 0x0080, 0x50010000, 70, 14, 25, 10, "PasteF"},  // push button: read the PatternExchangeFile into the PatternClipboard and paste it over the current pattern
    {75, 1072, "edit", 0x0081, 0x50810080, 285, 410, 20, 12, ""},  // edit box: at_com_level
    {76, -1, "static", 0x0082, 0x50020000, 235, 412, 50, 10, "At COM Level"},  // label: caption of 1072
    {77, 1119, "msctls_trackbar32", 0, 0x50010018, 145, 397, 115, 10, "Slider1"},  // trackbar: frequency (word 5), 0 to 100
    {78, -1, "static", 0x0082, 0x50020002, 110, 397, 35, 10, "Frequency"},  // right label: caption of 1119
    {79, 1073, "edit", 0x0081, 0x50810880, 260, 395, 20, 12, ""},  // read-only edit box: shows frequency as a number
    {80, 1074, "combobox", 0x0085, 0x50210003, 305, 340, 65, 160, ""},  // combo box: gauge_status; Gauge table, 6 entries
    {81, -1, "static", 0x0082, 0x50020002, 260, 343, 45, 10, "Gauge Status"},  // right label: caption of 1074
    {82, 1075, "button", 0x0080, 0x50010003, 210, 125, 78, 10, "End closer to enemy"},  // check box: FLAG_END_CLOSER_TO_ENEMY
    {83, 1127, "button", 0x0080, 0x50010000, 114, 0, 25, 10, "Ins"},  // push button: insert the CommandClipboard at the current row
    {84, 1128, "button", 0x0080, 0x50010000, 12, 0, 25, 10, "Ins"},  // push button: insert the PatternClipboard at the current pattern
    {85, 1129, "button", 0x0080, 0x50010000, 114, 14, 25, 10, "Del"},  // push button: delete the current row
};

constexpr DialogItemTemplate kNameItems[] = {
    {1, 1103, "edit", 0x0081, 0x50810080, 5, 5, 130, 15, ""},  // edit box: the name being edited: filled with the current pattern's PatternName when the dialog opens, read back (at most 39 characters) on "OK"
    {2, 1, "button", 0x0080, 0x50010001, 50, 25, 40, 14, "OK"},  // default push button: accept: the name is stored and the dialog ends with result 1
    {3, 2, "button", 0x0080, 0x50010000, 95, 25, 40, 14, "Cancel"},  // push button: discard: the dialog ends with result 0
};
// clang-format on
static_assert(std::size(kEditorItems) == 85);
static_assert(std::size(kNameItems) == 3);

// The template order is the creation and tab order: keep the tables sorted.
constexpr bool InOrder(std::span<const DialogItemTemplate> items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].order != static_cast<int>(i) + 1)
            return false;
    }
    return true;
}
static_assert(InOrder(kEditorItems));
static_assert(InOrder(kNameItems));

// The caption of the editor is replaced when the dialog is created.
constexpr DialogTemplate kEditorDialog{
    ids::kEditorDialog, true,    kDialogStyle,      0,           0, 0, 379, 475,
    "Velmark English",  nullptr, kTemplateLanguage, kEditorItems};

constexpr DialogTemplate kNameDialog{
    ids::kNameDialog,  false,     kDialogStyle, 0, 0, 0, 143, 42, "", nullptr,
    kTemplateLanguage, kNameItems};

}  // namespace

constexpr const DialogTemplate* kAllTemplates[] = {&kEditorDialog, &kNameDialog};

const DialogTemplate* FindDialogTemplate(int id) {
    for (const DialogTemplate* t : kAllTemplates) {
        if (t->id == id)
            return t;
    }
    return nullptr;
}

std::span<const DialogTemplate* const> AllDialogTemplates() {
    return kAllTemplates;
}

}  // namespace velmark::resources
