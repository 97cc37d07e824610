// Share modes over open-file-description locks.
//
// The platform decides at open time whether a new opening of a file may
// coexist with the openings already in place: it is refused with
// ERROR_SHARING_VIOLATION when an existing opening denies (does not share) an
// access that the new one wants, or when the new one denies an access that an
// existing opening has. POSIX has no such notion, so each opening publishes
// what it has and what it denies as byte-range locks on its own open file
// description (fcntl F_OFD_*), which every process sees and which vanish when
// the description is closed, also when a process dies.
//
// Lock scheme. Five claim kinds, each owning a region of 2^56 bytes that
// starts far beyond any real file offset (at 2^62 + kind * 2^56):
//
//   kind 0  access read      the opening has GENERIC_READ
//   kind 1  access write     the opening has GENERIC_WRITE
//   kind 2  deny read        the opening lacks FILE_SHARE_READ
//   kind 3  deny write       the opening lacks FILE_SHARE_WRITE
//   kind 4  deny delete      the opening lacks FILE_SHARE_DELETE
//
// An opening locks one byte in the region of each kind it claims, at an
// offset that is its own token (process id and a counter), so two claims
// never collide. The lock is a read lock when the descriptor is readable and
// a write lock otherwise (POSIX ties each lock type to an access mode; a
// write-only opening can't take read locks). Whether anybody else holds a
// claim of a kind is asked with F_OFD_GETLK for a write lock over the whole
// region: it conflicts with every lock of every other description, and never
// with the asker's own.
//
// Claiming is not atomic, so a new opening first publishes its claims and
// only then looks for conflicts: of two racing openings that conflict, at
// least one sees the other, and neither can succeed unseen. If a conflict
// shows, the opening withdraws its claims and looks again; only a conflict
// that is still there counts (the other side may have been a racer that also
// withdrew), otherwise it tries again, a bounded number of times.
//
// Nothing is truncated before the claims are held: CreateFileA opens without
// O_TRUNC, claims, and only then empties the file, so a refused CREATE_ALWAYS
// leaves the file as it was. On a file system without such locks, share
// modes are not enforced.
#include "platform/kernel/posix/share_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/kernel/posix/kernel_objects.h"

namespace velmark::kernel {
namespace {

enum Claim : int { kAccessRead, kAccessWrite, kDenyRead, kDenyWrite, kDenyDelete, kClaimKinds };

constexpr off_t kClaimBase = off_t{1} << 62;
constexpr off_t kClaimSpan = off_t{1} << 56;
static_assert(kClaimBase + kClaimKinds * kClaimSpan > kClaimBase, "claim regions fit in off_t");

// How often a new opening retries after meeting a claim that then went away.
constexpr int kClaimAttempts = 8;

struct ClaimSet {
    bool kinds[kClaimKinds] = {};
};

off_t ClaimStart(int kind) {
    return kClaimBase + kind * kClaimSpan;
}

off_t NewToken() {
    static std::atomic<std::uint32_t> counter{0};
    constexpr std::uint32_t kCounterMask = 0xFFFFFF;
    return (static_cast<off_t>(::getpid()) << 24) | (counter++ & kCounterMask);
}

int LockRequest(int fd, int command, flock& lock) {
    int result;
    do {
        result = ::fcntl(fd, command, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

enum class LockResult { kTaken, kConflict, kUnsupported };

LockResult TakeClaims(int fd, short lock_type, off_t token, const ClaimSet& claims) {
    for (int kind = 0; kind < kClaimKinds; ++kind) {
        if (!claims.kinds[kind]) {
            continue;
        }
        flock lock{};
        lock.l_type = lock_type;
        lock.l_whence = SEEK_SET;
        lock.l_start = ClaimStart(kind) + token;
        lock.l_len = 1;
        if (LockRequest(fd, F_OFD_SETLK, lock) != 0) {
            return (errno == EAGAIN || errno == EACCES) ? LockResult::kConflict
                                                        : LockResult::kUnsupported;
        }
    }
    return LockResult::kTaken;
}

void DropClaims(int fd) {
    flock lock{};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kClaimBase;
    lock.l_len = kClaimKinds * kClaimSpan;
    LockRequest(fd, F_OFD_SETLK, lock);
}

bool HeldByOthers(int fd, int kind) {
    flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = ClaimStart(kind);
    probe.l_len = kClaimSpan;
    if (LockRequest(fd, F_OFD_GETLK, probe) != 0) {
        return false;
    }
    return probe.l_type != F_UNLCK;
}

bool AnyHeldByOthers(int fd, const ClaimSet& kinds) {
    for (int kind = 0; kind < kClaimKinds; ++kind) {
        if (kinds.kinds[kind] && HeldByOthers(fd, kind)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ClaimShareAccess(int fd, bool fd_readable, DWORD access, DWORD share_mode) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    const bool denies_read = (share_mode & FILE_SHARE_READ) == 0;
    const bool denies_write = (share_mode & FILE_SHARE_WRITE) == 0;

    ClaimSet mine;
    mine.kinds[kAccessRead] = reads;
    mine.kinds[kAccessWrite] = writes;
    mine.kinds[kDenyRead] = denies_read;
    mine.kinds[kDenyWrite] = denies_write;
    mine.kinds[kDenyDelete] = (share_mode & FILE_SHARE_DELETE) == 0;

    // The claims of others that would refuse this opening.
    ClaimSet refusing;
    refusing.kinds[kDenyRead] = reads;
    refusing.kinds[kDenyWrite] = writes;
    refusing.kinds[kAccessRead] = denies_read;
    refusing.kinds[kAccessWrite] = denies_write;

    const short lock_type = fd_readable ? F_RDLCK : F_WRLCK;
    const off_t token = NewToken();
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
        switch (TakeClaims(fd, lock_type, token, mine)) {
            case LockResult::kUnsupported:
                DropClaims(fd);
                return true;
            case LockResult::kTaken:
                if (!AnyHeldByOthers(fd, refusing)) {
                    return true;
                }
                break;
            case LockResult::kConflict:
                break;
        }
        DropClaims(fd);
        if (AnyHeldByOthers(fd, refusing)) {
            return false;
        }
    }
    return false;
}

bool IsDeleteDenied(const char* path) {
    UniqueFd fd(::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return fd && HeldByOthers(fd.get(), kDenyDelete);
}

}  // namespace velmark::kernel
