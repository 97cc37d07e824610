// A dialog template as the platform's dialog manager reads it: the header
// fields and one item per control, in template order, which is also the
// creation order and the tab order. This is what the platform's resource
// compiler would have produced; the program's own templates are data in
// resources/, and the layer builds its message box from one of its own.
#pragma once

#include <cstdint>
#include <span>

namespace velmark::win {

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

namespace detail {
inline std::span<const DialogTemplate* const>& TemplateTable() {
    static std::span<const DialogTemplate* const> table;
    return table;
}
}  // namespace detail

// The program's dialog templates, where DialogBoxParamA looks a template up
// by its identifier, as the platform looks in a module's resources. The
// program hands its table over once, before its first dialog; the table
// lives for the whole run. Without one, DialogBoxParamA fails with -1.
inline void UseDialogTemplates(std::span<const DialogTemplate* const> templates) {
    detail::TemplateTable() = templates;
}

// The table handed over; empty before.
inline std::span<const DialogTemplate* const> ProgramDialogTemplates() {
    return detail::TemplateTable();
}

// The program's template with this identifier, or null.
inline const DialogTemplate* FindProgramTemplate(int id) {
    for (const DialogTemplate* t : ProgramDialogTemplates()) {
        if (t->id == id)
            return t;
    }
    return nullptr;
}

}  // namespace velmark::win
