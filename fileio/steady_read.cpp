#include "fileio/steady_read.h"

#include <algorithm>
#include <utility>

namespace velmark {
namespace {

// What must stay the same for a read to show one version of the file.
struct Snapshot {
    std::uint64_t size = 0;
    std::int64_t write_time = 0;
    std::int64_t change_time = 0;

    bool operator==(const Snapshot&) const = default;
};

bool TakeSnapshot(HANDLE file, Snapshot& snapshot) {
    FILE_BASIC_INFO basic{};
    DWORD size_high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD size_low = GetFileSize(file, &size_high);
    if (size_low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
        return false;
    }
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    snapshot.size = (std::uint64_t{size_high} << 32) | size_low;
    snapshot.write_time = basic.LastWriteTime.QuadPart;
    snapshot.change_time = basic.ChangeTime.QuadPart;
    return true;
}

std::int64_t Now() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
}

constexpr std::int64_t kStepsPerSecond = 10000000;  // FILETIME's 100-nanosecond steps
constexpr std::int64_t kStepsPerMillisecond = kStepsPerSecond / 1000;

// How long after a change of the file a read may still overlap a write the
// times do not show: the system stamps files from a clock that moves in
// ticks of some milliseconds, and a write in progress stamped the file when
// it began. File systems that keep times to the second or to two seconds
// (their times have no fraction) may hide a change for that much longer.
std::int64_t UnsettledSpan(std::int64_t change_time) {
    return change_time % kStepsPerSecond == 0 ? 3 * kStepsPerSecond : 100 * kStepsPerMillisecond;
}

// The pause before a read that must agree with an unsettled one: a writer
// in the middle of its write gets that long to show itself. Longer once the
// file has been seen to change: its writer is at work, and a busy machine
// may hold it up between two parts of a write for a while.
constexpr DWORD kConfirmationPauseMs = 10;
constexpr DWORD kBusyConfirmationPauseMs = 100;

// Reads up to `limit` + 1 bytes from the file position: one more than the
// limit tells a file at the limit from a larger one. `expected` bytes (and
// the one that shows the end) go in one call.
bool ReadUpTo(HANDLE file, std::size_t limit, std::string& bytes, std::size_t expected = 0) {
    const std::size_t chunk = std::max(std::size_t{1} << 16, expected + 1);
    bytes.clear();
    for (;;) {
        const std::size_t wanted = std::min(chunk, limit + 1 - bytes.size());
        const std::size_t old_size = bytes.size();
        bytes.resize(old_size + wanted);
        DWORD got = 0;
        const BOOL ok =
            ReadFile(file, bytes.data() + old_size, static_cast<DWORD>(wanted), &got, nullptr);
        bytes.resize(old_size + got);
        if (!ok) {
            return false;
        }
        if (got == 0 || bytes.size() > limit) {
            return true;
        }
    }
}

bool MoveTo(HANDLE file, std::int64_t position) {
    LONG high = static_cast<LONG>(position >> 32);
    SetLastError(ERROR_SUCCESS);
    const DWORD low = SetFilePointer(file, static_cast<LONG>(position), &high, FILE_BEGIN);
    return low != INVALID_SET_FILE_POINTER || GetLastError() == ERROR_SUCCESS;
}

bool Where(HANDLE file, std::int64_t& position) {
    LONG high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        return false;
    }
    position = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
    return true;
}

SteadyRead Failure() {
    SteadyRead result;
    result.outcome = SteadyReadOutcome::kFailed;
    result.error = GetLastError();
    return result;
}

SteadyRead TooLarge(std::uint64_t size) {
    SteadyRead result;
    result.outcome = SteadyReadOutcome::kTooLarge;
    result.size = size;
    return result;
}

SteadyRead Done(std::string bytes) {
    SteadyRead result;
    result.outcome = SteadyReadOutcome::kRead;
    result.bytes = std::move(bytes);
    return result;
}

SteadyRead ReadPipe(HANDLE file, std::size_t limit, std::string bytes) {
    if (!ReadUpTo(file, limit, bytes)) {
        return Failure();
    }
    return bytes.size() > limit ? TooLarge(0) : Done(std::move(bytes));
}

}  // namespace

SteadyRead ReadSteadily(HANDLE file, std::size_t limit) {
    return ReadSteadily(file, limit, std::string());
}

SteadyRead ReadSteadily(HANDLE file, std::size_t limit, std::string buffer) {
    SetLastError(ERROR_SUCCESS);
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS) {
        return Failure();
    }
    if (type != FILE_TYPE_DISK) {
        return ReadPipe(file, limit, std::move(buffer));
    }
    std::int64_t start = 0;
    if (!Where(file, start)) {
        return Failure();
    }
    // A read that may not have seen a change, kept until a second one agrees.
    std::string unconfirmed;
    Snapshot unconfirmed_snapshot;
    bool have_unconfirmed = false;
    bool seen_change = false;
    for (int attempt = 0; attempt < kSteadyReadAttempts; ++attempt) {
        if (have_unconfirmed) {
            Sleep(seen_change ? kBusyConfirmationPauseMs : kConfirmationPauseMs);
        } else if (attempt > 0) {
            // Let a writer that is part way through get further.
            Sleep(DWORD{1} << (attempt - 1));
        }
        Snapshot before;
        if (!TakeSnapshot(file, before)) {
            return Failure();
        }
        const std::uint64_t remaining =
            before.size > static_cast<std::uint64_t>(start) ? before.size - start : 0;
        if (remaining > limit) {
            return TooLarge(before.size);
        }
        const std::int64_t read_started = Now();
        std::string bytes = std::move(buffer);
        if (!MoveTo(file, start) || !ReadUpTo(file, limit, bytes, remaining)) {
            return Failure();
        }
        Snapshot after;
        if (!TakeSnapshot(file, after)) {
            return Failure();
        }
        if (after != before || bytes.size() != remaining) {
            have_unconfirmed = false;
            seen_change = true;
            continue;
        }
        if (have_unconfirmed) {
            if (after == unconfirmed_snapshot && bytes == unconfirmed) {
                return Done(std::move(bytes));
            }
            seen_change = true;
        }
        if (read_started - after.change_time > UnsettledSpan(after.change_time)) {
            return Done(std::move(bytes));
        }
        unconfirmed = std::move(bytes);
        unconfirmed_snapshot = after;
        have_unconfirmed = true;
    }
    SteadyRead result;
    result.outcome = SteadyReadOutcome::kKeptChanging;
    return result;
}

}  // namespace velmark
