// Share modes of CreateFileA between openings, in this process and in
// others, over open-file-description locks. Internal to platform/kernel/posix.
#pragma once

#include "platform/win32.h"

namespace velmark::kernel {

// Takes the share claims of a new opening of a file (its descriptor `fd`, opened
// readable or not, with the access and share mode given to CreateFileA).
// Returns false when an opening already in place conflicts: it denies an
// access this one wants, or has an access this one denies. The claims last as
// long as the open file description; a refused opening closes its descriptor.
bool ClaimShareAccess(int fd, bool fd_readable, DWORD access, DWORD share_mode);

// True when some opening of the file at `path` lacks FILE_SHARE_DELETE, so the
// file may be neither deleted nor renamed. A file that can't be examined
// counts as free.
bool IsDeleteDenied(const char* path);

}  // namespace velmark::kernel
