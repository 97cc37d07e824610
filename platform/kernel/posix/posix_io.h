// POSIX helpers of the file calls. Internal to platform/kernel/posix.
//
// Whole transfers over read/write: the platform moves the full count unless
// the end of the file or an error stops it, while POSIX may stop early at
// any time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace velmark::kernel {

// What a transfer moved, and why it stopped short (0: it did not, or it met
// the end of the file).
struct Transfer {
    std::size_t bytes = 0;
    int error = 0;
};

// Without an offset at the file position (which moves), else at `offset`
// (the file position stays).
Transfer ReadAll(int fd, void* buffer, std::size_t count, const off_t* offset);
Transfer WriteAll(int fd, const void* data, std::size_t count, const off_t* offset);

// The folder a name lies in, as the name spells it ("." for a bare name).
std::string ContainingFolder(const char* path);

// Makes a folder's entries (a rename, a new name) durable; false with errno set.
bool SyncFolder(const std::string& folder);

// A write beyond the file size limit must fail like a full disk, as on the
// platform; the default action of SIGXFSZ would end the process instead.
// Ignores the signal unless the program has set a handler of its own.
void IgnoreFileSizeSignal();

}  // namespace velmark::kernel
