// Error numbers of the platform that the file calls can produce beyond those
// win32.h declares for the program, and the translation of errno values.
// Internal to platform/kernel/posix.
#pragma once

#include "platform/win32.h"

namespace velmark::kernel {

inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_BUSY = 170;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;
inline constexpr DWORD ERROR_IO_DEVICE = 1117;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// The platform's number for an errno value (ERROR_GEN_FAILURE when there is
// no closer one).
DWORD ErrorFromErrno(int error);

// Sets the last error from errno and returns FALSE, so that a failing call
// can end with `return FailWithErrno();`.
BOOL FailWithErrno();

// As FailWithErrno, for a call that named a path: POSIX says ENOENT both for
// a missing file and for a missing folder on the way to it, the platform
// tells them apart (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND).
BOOL FailWithErrnoForPath(const char* path);

// Sets the last error and returns FALSE.
BOOL Fail(DWORD error);

}  // namespace velmark::kernel
