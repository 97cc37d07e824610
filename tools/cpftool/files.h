// Reading a file whole, and writing one so that no reader ever sees it half
// written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmark::cpftool {

// The whole content of `path`. Returns nullopt and sets `error` (naming the
// file and the reason) when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error);

// Makes `path` hold `data` through WriteFileSafely (fileio/safe_write.h):
// a link stays a link and its file gets the bytes, an existing file keeps
// its mode, owner and hard links, a read-only file is refused, a link that
// another user planted in a shared sticky folder is not followed. On failure
// returns false and sets `error` (naming the file and the reason). A device
// or pipe (/dev/stdout) is written into, since replacing it would destroy it.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);

}  // namespace velmark::cpftool
