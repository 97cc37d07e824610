/*
 * Moves whole byte counts over POSIX read and write, and offers small helpers for folder names,
 * folder syncing and SIGXFSZ. ReadAll and WriteAll both run through Repeat, which keeps issuing
 * read/write, or pread/pwrite when an offset is given, until the count is met, the end of the file
 * is reached or a non-EINTR error occurs. A test hook stores a pause in an atomic. While that
 * pause is nonzero, ReadAll reads more than one byte as two halves with a sleep between them.
 * WriteAll reports a short write that set no errno as EIO.
 */
#include "platform/kernel/posix/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

#include "platform/kernel/posix/kernel_objects.h"
#include "platform/testing.h"

namespace velmark {
namespace {

// Zero means reads are not split; only testing::SplitEachRead changes it.
std::atomic<unsigned> g_read_pause_ms{0};

}  // namespace

void testing::SplitEachRead(unsigned pause_ms) {
    g_read_pause_ms = pause_ms;
}

namespace kernel {
namespace {

// One step of a transfer: what read/write or pread/pwrite returns.
template <class Step>
Transfer Repeat(std::size_t count, Step step) {
    Transfer done;
    while (done.bytes < count) {
        // The step gets the bytes already moved and the bytes still left, so buffer pointers and
        // offsets advance by done.bytes.
        ssize_t moved = step(done.bytes, count - done.bytes);
        if (moved > 0) {
            done.bytes += static_cast<std::size_t>(moved);
        } else if (moved == 0) {
            break;  // end of file (reading); a write that takes nothing will take nothing more
        } else if (errno != EINTR) {
            done.error = errno;
            break;
        }
    }
    return done;
}

}  // namespace

namespace {

Transfer ReadWhole(int fd, char* bytes, std::size_t count, const off_t* offset) {
    return Repeat(count, [&](std::size_t moved, std::size_t left) {
        return offset ? ::pread(fd, bytes + moved, left, *offset + static_cast<off_t>(moved))
                      : ::read(fd, bytes + moved, left);
    });
}

// The tests' split read: the first half, a pause, the rest.
Transfer ReadInTwoParts(int fd, char* bytes, std::size_t count, const off_t* offset,
                        unsigned pause_ms) {
    // Example: a count of 5 reads 2 bytes, pauses, then reads 3.
    const std::size_t first = count / 2;
    const Transfer done = ReadWhole(fd, bytes, first, offset);
    // A short or failed first half is returned at once, without the pause.
    if (done.bytes < first || done.error != 0) {
        return done;
    }
    timespec pause{static_cast<time_t>(pause_ms / 1000),
                   static_cast<long>(pause_ms % 1000) * 1000000L};
    // nanosleep writes the remaining time back into pause, so an interrupted sleep resumes for
    // only what is left.
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    // The 0 is never used: without an offset the second read continues at the file position.
    const off_t rest_offset = offset ? *offset + static_cast<off_t>(first) : 0;
    const Transfer rest =
        ReadWhole(fd, bytes + first, count - first, offset ? &rest_offset : nullptr);
    return {first + rest.bytes, rest.error};
}

}  // namespace

Transfer ReadAll(int fd, void* buffer, std::size_t count, const off_t* offset) {
    char* bytes = static_cast<char*>(buffer);
    const unsigned pause_ms = g_read_pause_ms;
    return pause_ms != 0 && count > 1 ? ReadInTwoParts(fd, bytes, count, offset, pause_ms)
                                      : ReadWhole(fd, bytes, count, offset);
}

Transfer WriteAll(int fd, const void* data, std::size_t count, const off_t* offset) {
    const char* bytes = static_cast<const char*>(data);
    Transfer done = Repeat(count, [&](std::size_t moved, std::size_t left) {
        return offset ? ::pwrite(fd, bytes + moved, left, *offset + static_cast<off_t>(moved))
                      : ::write(fd, bytes + moved, left);
    });
    // A step that returned 0 stops with no errno, so EIO is set to keep every short write reported
    // as failed.
    if (done.bytes < count && done.error == 0) {
        done.error = EIO;
    }
    return done;
}

std::string ContainingFolder(const char* path) {
    std::string name(path);
    // Trailing slashes go but a lone "/" stays: "/a/b//" gives "/a", "/a" gives "/", and "b" gives
    // ".".
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // When open fails, errno is still the one open set.
    return fd && ::fsync(fd.get()) == 0;
}

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // Only the default action is replaced, so a handler or ignore the program set stays in
        // force; call_once makes later calls do nothing.
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

}  // namespace kernel
}  // namespace velmark
