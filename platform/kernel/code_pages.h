// The process-wide ANSI code page: how the 8-bit strings of the program
// (pattern names, control texts) map to Unicode. It belongs to the platform,
// as the system's ANSI code page does on Windows: the layer's A calls read
// text in it, and the document's names are in it.
//
// VELMARK_ANSI_CODEPAGE=932 names one directly; otherwise the system's
// setting gives it (system_code_pages.h): on Windows its ANSI code page, on
// Linux a Japanese, Korean, Chinese or Cyrillic locale in LC_ALL, LC_CTYPE or
// LANG selects 932, 949, 936/950 or 1251, anything else Windows-1252, in
// which all 256 byte values map to a character and back. Code pages other
// than 1252 go through the system's converters (iconv on Linux). Only the
// system ANSI code pages are accepted (AcceptedCodePages); programs refuse to
// start when VELMARK_ANSI_CODEPAGE names another one (ForcedCodePageProblem),
// since guessing would write names in bytes the user did not ask for.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmark {

// The code pages a user may choose, in ascending order.
std::span<const int> AcceptedCodePages();
bool IsAcceptedCodePage(long long code_page);
// "874, 932, 936, ...": the accepted code pages for a message.
std::string AcceptedCodePageList();

// What is wrong with VELMARK_ANSI_CODEPAGE, as a message for the user, or
// nullopt when it is unset or names an accepted code page exactly as
// AcceptedCodePageList spells it. An empty value names none and is refused.
std::optional<std::string> ForcedCodePageProblem();

// Where the code page comes from when VELMARK_ANSI_CODEPAGE is unset, as a
// help text ends "... VELMARK_ANSI_CODEPAGE, else <this>.": the locale's
// variables on Linux, the system's setting on Windows.
const char* SystemCodePageOrigin();

// The code page chosen by the environment; read once, then cached. An
// unaccepted VELMARK_ANSI_CODEPAGE is ignored here: callers refuse to run
// with one at start-up (ForcedCodePageProblem).
int ActiveCodePage();

// Reads the environment again (for tests that change it).
void ResetActiveCodePage();

// Decodes ANSI bytes to UTF-8. Bytes the code page cannot decode become
// U+FFFD, so the result is always valid UTF-8.
std::string AnsiToUtf8(std::string_view ansi, int code_page = ActiveCodePage());

// Encodes UTF-8 as ANSI bytes; nullopt when some character has no encoding
// in the code page or the input is not valid UTF-8.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8, int code_page = ActiveCodePage());

}  // namespace velmark
