// Reading a file whole, and writing one so that no reader ever sees it half
// written.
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
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
                                         const std::string& what_fits, std::string& error);

// True when `a` and `b` both exist and are the same file (device and
// inode), under whatever names or links.
bool SameFile(const std::string& a, const std::string& b);

// Makes `path` hold `data`: writes a temporary file in the same folder,
// flushes it to disk and renames it over `path`. On failure returns false,
// sets `error`, removes the temporary file and leaves `path` as it was.
// A link is followed: the file it points to is replaced and the link stays.
// A device, pipe or other file that is not a regular one (/dev/stdout) is
// written in place, since replacing it would destroy it.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);

}  // namespace velmark::cpftool
