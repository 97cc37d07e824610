// The program's dialog templates and manifest, as constant data.
//
// A template is what the platform's resource compiler would have produced:
// the header fields and one item per control, in template order, which is
// also the creation order and the tab order. The platform layer creates
// dialogs from these tables only; nothing changes them at run time.
#pragma once

#include <cstdint>
#include <span>

namespace velmark::resources {

// The language both templates are stored under (primary 0x11, sublanguage 1).
inline constexpr std::uint16_t kTemplateLanguage = 1041;
inline constexpr std::uint16_t kManifestLanguage = 1033;

// Class atoms of the predefined control classes.
inline constexpr std::uint16_t kAtomButton = 0x0080;
inline constexpr std::uint16_t kAtomEdit = 0x0081;
inline constexpr std::uint16_t kAtomStatic = 0x0082;
inline constexpr std::uint16_t kAtomListBox = 0x0083;
inline constexpr std::uint16_t kAtomComboBox = 0x0085;

struct DialogItemTemplate {
    int order;  // 1-based place in the template
    int id;     // -1 (0xFFFFFFFF in the extended format) for labels and frames
    const char*
        class_name;  // "button", "edit", "static", "listbox", "combobox" or a registered name
    std::uint16_t class_atom;  // the predefined class's atom, or 0 when named by string
    std::uint32_t style;       // includes WS_CHILD | WS_VISIBLE
    short x, y, cx, cy;        // dialog units
    const char* text;          // "" when the control has none
    std::uint32_t ex_style = 0;
    std::uint32_t help_id = 0;
};

struct DialogTemplate {
    int id;
    bool extended;  // DIALOGEX (version 1, signature 0xFFFF) or classic DIALOG
    std::uint32_t style;
    std::uint32_t ex_style;
    short x, y, cx, cy;  // dialog units
    const char* caption;
    const char* font_name;  // nullptr: no DS_SETFONT, the system font sets the dialog unit
    std::uint16_t language;
    std::span<const DialogItemTemplate> items;
};

// The template with this identifier, or nullptr when the program has none.
const DialogTemplate* FindDialogTemplate(int id);
// Every dialog template of the program.
std::span<const DialogTemplate* const> AllDialogTemplates();

// The application manifest (type manifest, id 1): an empty assembly, so the
// controls keep the classic, unthemed look.
extern const char kManifest[];

}  // namespace velmark::resources
