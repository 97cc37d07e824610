// The Windows file tests' fixtures: files and folders made and read through
// the system's W calls, in a test folder whose name is outside the ANSI code
// page.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/kernel/temp_folder.h"

namespace velmark::wintest {

using test::TempFolder;

// `utf8` as the W calls take it; throws std::bad_optional_access on text
// that is not UTF-8, which a test never means to pass.
std::wstring Wide(const std::string& utf8);
// Writes `bytes` to `path` (UTF-8) through the system's W calls.
void WriteFixture(const std::string& path, const std::string& bytes);
// The file's bytes, or nothing when it can't be read.
std::optional<std::string> ReadBack(const std::string& path);
// What `handle` (a file or a pipe's read end) gives until its end.
std::string ReadToEnd(HANDLE handle);
// The names of the folder's entries, sorted (UTF-8).
std::vector<std::string> Entries(const std::string& folder);

}  // namespace velmark::wintest
