// The program's dialog templates on Windows, as UseDialogTemplates gave
// them, for the dialogs run by template identifier. Internal to
// platform/windows.
#pragma once

#include <span>

#include "platform/dialog_template.h"

namespace velmark::win {

// Empty until the program has handed its table over.
std::span<const DialogTemplate* const> ProgramDialogTemplates();

}  // namespace velmark::win
