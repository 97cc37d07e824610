// A private folder per test under the system's temporary folder, with a
// name outside the ANSI code page, removed with its content at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace velmark::wintest {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // UTF-8, as the program's paths are.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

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
