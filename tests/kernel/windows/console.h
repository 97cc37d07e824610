// A console for tests that write to one: the process's own (made afresh,
// since a test under Wine starts with none it can use) and screen buffers on
// it whose characters can be read back.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace velmark::wintest {

// A screen buffer of the process's console, made on first use, with
// `code_page` as the console's output code page; may be inherited by a child
// process. Closed at the end.
class ScreenBuffer {
  public:
    explicit ScreenBuffer(UINT code_page);
    ~ScreenBuffer();
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;

    HANDLE handle() const { return handle_; }
    // The text of the first `count` rows, each without its trailing blanks.
    std::vector<std::wstring> Rows(int count) const;

  private:
    HANDLE handle_;
};

}  // namespace velmark::wintest
