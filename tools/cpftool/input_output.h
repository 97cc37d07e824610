// The files a command reads and writes: an input read whole (a file or
// standard input), and an output file written the way the editor saves.
// Everything goes through the file layer (fileio/) and the platform's file
// calls, so that the same code runs wherever those calls exist.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "platform/kernel/standard_stream.h"
#include "platform/win32.h"
#include "tools/cpftool/result.h"

namespace velmark::cpftool {

// The name "-" stands for standard input or output wherever a file is named.
inline constexpr const char* kStandardStream = "-";

// How a file is named in messages: "standard input" for "-".
std::string InputName(const std::string& path);

// The whole content of `path`, or of standard input for "-", when it holds
// at most `limit` bytes. Reads no more than `limit` + 1 bytes, and nothing
// at all from a regular file that is larger, so an endless or huge input
// costs no memory. A file that another program rewrites while it is read is
// read again, and refused when it keeps changing. The failure names the
// file and the reason; past the limit, its size or "more than `limit`
// bytes", followed by "; " and `what_fits`.
Result<std::string> ReadInput(const std::string& path, std::size_t limit,
                              const std::string& what_fits);

// True when `input` and `output` both exist and are the same regular file
// (volume and file index), under whatever names or links. "-" is the file
// that standard input or standard output is.
bool SameFile(const std::string& input, const std::string& output);

// Makes `path` hold `data` through WriteFileSafely (platform/kernel/safe_write.h):
// by a new file renamed into place where one can be made, else in place;
// a link stays a link and its file gets the bytes, an existing file keeps
// its mode, owner and hard links, a read-only file is refused, a link that
// another user planted in a shared sticky folder is not followed. A device
// or pipe (/dev/stdout) is written into, since replacing it would destroy
// it. The failure names the file and the reason.
Result<void> WriteOutputFile(const std::string& path, std::string_view data);

// A standard stream (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE) as an ostream,
// through the platform's StandardStreamWriter: a file or pipe gets the
// bytes unchanged on every system (no line ends translated), a Windows
// console gets them as text. A failed write sets badbit.
class StandardStream : public std::ostream {
  public:
    explicit StandardStream(DWORD which);
    ~StandardStream() override;

  private:
    class Buffer : public std::streambuf {
      public:
        explicit Buffer(DWORD which);

      protected:
        int_type overflow(int_type c) override;
        int sync() override;

      private:
        bool Drain();

        StandardStreamWriter writer_;
        char bytes_[1 << 16];
    };

    Buffer buffer_;
};

}  // namespace velmark::cpftool
