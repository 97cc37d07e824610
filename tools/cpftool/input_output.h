// The files a command reads and writes: an input read whole (a file or
// standard input), and an output file written the way the editor saves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmark::cpftool {

// The name "-" stands for standard input or output wherever a file is named.
inline constexpr const char* kStandardStream = "-";

// How a file is named in messages: "standard input" for "-".
std::string InputName(const std::string& path);

// The whole content of `path`, or of standard input for "-", when it holds
// at most `limit` bytes. Reads no more than `limit` + 1 bytes, and nothing
// at all from a regular file that is larger, so an endless or huge input
// costs no memory. Returns nullopt and sets `error` (naming the file and the
// reason; past the limit, its size or "more than `limit` bytes" followed by
// "; " and `what_fits`) when it cannot be opened or read, or is too large.
std::optional<std::string> ReadInput(const std::string& path, std::size_t limit,
                                         const std::string& what_fits, std::string& error);

// True when `input` and `output` both exist and are the same regular file
// (device and inode), under whatever names or links. "-" is the file that standard
// input or standard output is.
bool SameFile(const std::string& input, const std::string& output);

// Makes `path` hold `data` through WriteFileSafely (fileio/safe_write.h):
// a link stays a link and its file gets the bytes, an existing file keeps
// its mode, owner and hard links, a read-only file is refused, a link that
// another user planted in a shared sticky folder is not followed. On failure
// returns false and sets `error` (naming the file and the reason). A device
// or pipe (/dev/stdout) is written into, since replacing it would destroy it.
bool WriteOutputFile(const std::string& path, std::string_view data, std::string& error);

}  // namespace velmark::cpftool
