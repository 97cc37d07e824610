// Pattern names as text in the ANSI code page, and when that text is not
// enough to give the 40 stored bytes back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/pattern_file.h"

namespace velmark::cpftool {

// The name as UTF-8: its bytes up to the NUL (all 40 when there is none),
// decoded from `code_page`. Undecodable bytes read as U+FFFD.
std::string NameText(const PatternName& name, int code_page);

// True when NameTextToName(NameText(name)) gives back all 40 bytes: a NUL,
// only zeros after it, and text that encodes back to the same bytes.
bool NameTextIsEnough(const PatternName& name, int code_page);

// The name holding `text` encoded in `code_page`, NUL-padded. Returns
// nullopt and says why in `why` when the text cannot be stored: it holds a
// NUL, a character the code page lacks, or more than 39 bytes.
std::optional<PatternName> NameTextToName(std::string_view text, int code_page, std::string& why);

}  // namespace velmark::cpftool
