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

// Makes `path` hold `data`: writes a temporary file in the same folder,
// flushes it to disk and renames it over `path`. On failure returns false,
// sets `error`, removes the temporary file and leaves `path` as it was.
// A link is followed: the file it points to is replaced and the link stays.
// A device, pipe or other file that is not a regular one (/dev/stdout) is
// written in place, since replacing it would destroy it.
bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error);

}  // namespace velmark::cpftool
