// The program's dialog templates, as constant data.
//
// The platform layer creates dialogs from these tables only (the program
// hands them over with win::UseDialogTemplates); nothing changes them at run
// time.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dialog_template.h"

namespace velmark::resources {

// The language both templates are stored under (primary 0x11, sublanguage 1).
inline constexpr std::uint16_t kTemplateLanguage = 1041;

// The template types belong to the platform, which creates dialogs from them.
using win::DialogItemTemplate;
using win::DialogTemplate;

// The template with this identifier, or nullptr when the program has none.
const DialogTemplate* FindDialogTemplate(int id);
// Every dialog template of the program.
std::span<const DialogTemplate* const> AllDialogTemplates();

}  // namespace velmark::resources
