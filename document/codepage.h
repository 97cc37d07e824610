// The process-wide ANSI code page: how the 8-bit strings of the program
// (pattern names, control texts, file names) map to Unicode.
//
// Windows-1252 by default, in which all 256 byte values map to a character
// and back. Another code page is chosen through the environment, the way a
// system locale is: VELMARK_ANSI_CODEPAGE=932 names one directly; otherwise
// a Japanese, Korean, Chinese or Cyrillic locale in LC_ALL, LC_CTYPE or LANG
// selects 932, 949, 936/950 or 1251. Code pages other than 1252 go through
// iconv. Only the system ANSI code pages are accepted (AcceptedCodePages);
// programs refuse to start when VELMARK_ANSI_CODEPAGE names another one
// (ForcedCodePageProblem), since guessing would write names in bytes the
// user did not ask for.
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
