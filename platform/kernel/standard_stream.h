// Standard output and standard error of a command-line program, which writes
// UTF-8 text (and, where asked, a pattern file's bytes) to them.
//
// A file or a pipe gets the bytes unchanged on every system, so that what a
// program redirects or pipes is the same everywhere. A Windows console gets
// text: the UTF-8 goes through the console's UTF-16 calls, so that every
// character shows as itself whatever the console's code page (437, 1252,
// 932...), which would otherwise show each byte of a character as a
// character of its own. A Linux terminal takes UTF-8 bytes as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace velmark {

class StandardStreamWriter {
  public:
    // Writes to `handle`, a standard handle (GetStdHandle), which stays the
    // caller's. Whether it is a console is decided here, once.
    explicit StandardStreamWriter(HANDLE handle);
    // A character cut off by the last Write shows as U+FFFD.
    ~StandardStreamWriter();
    StandardStreamWriter(const StandardStreamWriter&) = delete;
    StandardStreamWriter& operator=(const StandardStreamWriter&) = delete;

    // True when `handle` is a console, which is given text.
    bool console() const { return console_; }

    // Writes `bytes` whole; false when the stream took them not (no stream,
    // a closed pipe, a full disk), with GetLastError saying why. To a
    // console, a byte that starts no UTF-8 character shows as U+FFFD, and a
    // character that `bytes` cuts off waits for the rest in the next Write.
    bool Write(std::string_view bytes);

  private:
    HANDLE handle_;
    bool console_;
    std::string held_;  // a character's first bytes, cut off by a Write
};

}  // namespace velmark
