// Reading what an open file holds while another program may be rewriting it
// in place: a read that overlapped a change is thrown away and made again,
// so the bytes returned are the file as it stood at one moment, never half
// one version and half another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace velmark {

enum class SteadyReadOutcome {
    kRead,          // `bytes` holds everything from the start position to the end
    kTooLarge,      // more than the limit; `size` is the file's size when known
    kFailed,        // `error` says why
    kKeptChanging,  // every attempt overlapped a change of the file
};

struct SteadyRead {
    SteadyReadOutcome outcome = SteadyReadOutcome::kFailed;
    std::string bytes;
    std::uint64_t size = 0;  // kTooLarge: the file's size, 0 for a stream (a pipe)
    DWORD error = ERROR_SUCCESS;
};

// How many reads a file that keeps changing gets before it is refused.
inline constexpr int kSteadyReadAttempts = 6;

// Reads `file` from its current position to its end when that is at most
// `limit` bytes. A disk file is checked around each read: when its size,
// last write time or change time moved meanwhile, it is read again from the
// same position, up to kSteadyReadAttempts times. A file changed moments
// before may be changing in ways its times do not show yet, so it is read
// again after a pause and the two reads must agree. A pipe or a terminal is read
// once, as it comes, taking at most `limit` + 1 bytes.
SteadyRead ReadSteadily(HANDLE file, std::size_t limit);
// The same, reading into `buffer`'s memory (returned as the result's bytes):
// a caller that reads again and again hands back the last result's bytes,
// so that each read does not take fresh memory from the system.
SteadyRead ReadSteadily(HANDLE file, std::size_t limit, std::string buffer);

// The sentence for a user when a file kept changing while it was read.
inline constexpr const char* kKeptChangingReason =
    "The file kept changing while it was read (another program is writing it); try again "
    "when it is done.";

}  // namespace velmark
