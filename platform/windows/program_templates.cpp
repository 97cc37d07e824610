/*
 * Keeps the table that UseDialogTemplates hands over and gives it back through
 * ProgramDialogTemplates, empty until then.
 */
#include "platform/windows/program_templates.h"

namespace velmark::win {
namespace {

// Views the caller's array without owning it, so that array must outlive every later read.
std::span<const DialogTemplate* const> g_templates;

}  // namespace

void UseDialogTemplates(std::span<const DialogTemplate* const> templates) {
    g_templates = templates;
}

std::span<const DialogTemplate* const> ProgramDialogTemplates() {
    return g_templates;
}

}  // namespace velmark::win
