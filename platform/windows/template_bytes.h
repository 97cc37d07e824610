// Our dialog templates as the system's dialog manager reads them: the bytes
// of an in-memory DLGTEMPLATEEX (or classic DLGTEMPLATE) built from the
// program's one table (resources/), with the dialog font of the run. Pure
// data: no system header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

namespace velmark::win {

// The font a template names (DS_SETFONT): its face and its size in points.
struct TemplateFont {
    std::u16string face;
    std::uint16_t points = 0;
};

// The template's bytes in the layout of the resource compiler's output: the
// header in the template's own format (extended or classic), DS_SETFONT and
// `font` added, then every item in table order, each on a 32-bit boundary.
// The buffer starts on a 32-bit boundary too (the allocator's alignment), as
// the dialog manager requires. Texts are ASCII and are widened as they are.
std::vector<std::uint16_t> BuildTemplateBytes(const DialogTemplate& tmpl, const TemplateFont& font);

}  // namespace velmark::win
