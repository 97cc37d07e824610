// A private folder per test under the system's temporary folder, removed
// with its content when the test ends. Each system's file-test fixtures make
// and remove it with that system's own calls (posix/test_support.cpp,
// windows/folder.cpp), so that the tests of both can share one type.
#pragma once

#include <string>

namespace velmark::test {

// `name` inside `folder`, with the system's separator.
std::string Join(const std::string& folder, const std::string& name);

class TempFolder {
  public:
    // Throws std::runtime_error when the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // UTF-8, as the program's paths are.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return Join(path_, name); }

  private:
    std::string path_;
};

}  // namespace velmark::test
