// What code pages need from the system: which code page its settings give
// 8-bit text, and converters for the code pages that code_pages.cpp does
// not convert itself (all but 1252). On Windows these are the system's own;
// on Linux the locale and iconv. Internal to platform/kernel.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmark::kernel {

// The code page the system's settings give 8-bit text: on Windows the
// system's ANSI code page; on Linux the one a Japanese, Korean, Chinese or
// Cyrillic locale in LC_ALL, LC_CTYPE or LANG implies (932, 949, 936/950,
// 1251), else 1252. The caller decides what to do with one it does not accept.
int SystemCodePage();

// Decodes `ansi` in `code_page` to UTF-8; a byte that cannot be decoded
// becomes U+FFFD. Nullopt when the system has no converter for the code page.
std::optional<std::string> DecodeWithSystem(std::string_view ansi, int code_page);

enum class Encoding {
    kDone,
    kUnencodable,  // a character the code page lacks, or input that is not UTF-8
    kNoConverter,  // the system cannot convert to this code page
};

// Encodes UTF-8 `utf8` in `code_page` into `out`.
Encoding EncodeWithSystem(std::string_view utf8, int code_page, std::string& out);

}  // namespace velmark::kernel
