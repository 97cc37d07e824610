// What the platform's calls report of a file, from what stat() gives: its
// attributes and its times. The calls by name and by handle share it, so
// that they agree.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

#include "platform/win32.h"

namespace velmark::kernel {

// A folder; anything but a regular file (a pipe, a device, a socket) as a
// device; a regular file without any write bit as read-only, which it is for
// every user.
inline DWORD AttributesOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!S_ISREG(info.st_mode)) {
        return FILE_ATTRIBUTE_DEVICE;
    }
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    return (info.st_mode & kWriteBits) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

// 100-nanosecond steps since 1601-01-01, the platform's epoch.
inline std::int64_t FileTimeSteps(const timespec& time) {
    constexpr std::int64_t kEpochDifference = 11644473600;  // seconds, 1601 to 1970
    constexpr std::int64_t kStepsPerSecond = 10000000;
    return (static_cast<std::int64_t>(time.tv_sec) + kEpochDifference) * kStepsPerSecond +
           time.tv_nsec / 100;
}

inline FILETIME ToFileTime(const timespec& time) {
    const auto steps = static_cast<std::uint64_t>(FileTimeSteps(time));
    return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

}  // namespace velmark::kernel
