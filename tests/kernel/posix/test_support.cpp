/*
 * Helpers for POSIX file tests: scoped temporary directories, working directories and resource
 * limits, fixture files, and probes of the process's open descriptors and memory. HoldingChild
 * forks a process that runs a callback and then keeps its state alive until the parent closes a
 * pipe. RunAsOrdinaryUser runs a callback as a spare uid/gid when the caller is root and gets the
 * callback's string back through a pipe. Both child helpers wait at most kChildTimeoutMs at a
 * time, so a stuck child cannot hang the run.
 */
#include "tests/kernel/posix/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmark::test {

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmark-fileio-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so after success the buffer holds the path of
    // the new directory.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The directory is removed recursively, and errors are ignored so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace velmark::test

namespace velmark::filetest {
namespace {

// Long enough for a loaded machine, short enough that a lost child can't hang a run.
constexpr int kChildTimeoutMs = 20000;

// Waits for one byte or the end of the pipe; nothing when time runs out.
std::optional<char> ReadWithin(int fd, int timeout_ms) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) != 1) {
        return std::nullopt;
    }
    char byte = 0;
    // A closed pipe also wakes poll, and then read returns 0, so the end of the pipe (or a failed
    // read) yields '\0'.
    return ::read(fd, &byte, 1) == 1 ? byte : '\0';
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

Bytes Numbered(std::size_t count, std::uint8_t first) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The byte value wraps modulo 256. For example, with first=0: 1, 8, 15, …, and i=37 gives
        // 260, which is stored as 4.
        bytes[i] = static_cast<std::uint8_t>(first + i * 7 + 1);
    }
    return bytes;
}

void WriteFixture(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // One check covers both an open failure and a short write.
    if (!out) {
        throw std::runtime_error("cannot write fixture " + path);
    }
}

std::optional<Bytes> ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // A file that opens but is empty yields an empty vector, not nullopt.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the result independent of the order in which the directory is read.
    std::sort(names.begin(), names.end());
    return names;
}

CurrentFolder::CurrentFolder(const std::string& folder)
    : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

ScopedLimit::ScopedLimit(int resource, rlim_t soft_limit) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft_limit;
    // Only the soft limit changes and the hard limit stays, so this fails, for example, when
    // soft_limit exceeds the hard limit.
    if (::setrlimit(resource_, &lowered) != 0) {
        throw std::runtime_error("setrlimit failed");
    }
}

ScopedLimit::~ScopedLimit() {
    ::setrlimit(resource_, &saved_);
}

int OpenDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        // The count includes the descriptor the iterator itself holds open on /proc/self/fd.
        ++count;
    }
    return count;
}

rlim_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    // The first field of statm is the total program size in pages. If it cannot be read, pages
    // stays 0 and so does the result.
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

HoldingChild::HoldingChild(const std::function<bool()>& open_and_hold) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        for (int fd : {ready[0], ready[1], release[0], release[1]}) {
            ::close(fd);
        }
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // The child reports whether the callback succeeded, then blocks. _exit skips the parent's
        // atexit handlers and stream flushes inherited through fork.
        const char answer = open_and_hold() ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        char ignored;
        (void)!::read(release[0], &ignored,
                      1);  // returns at end of file: the parent let go or died
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    ready_ = ready[0];
    release_ = release[1];
}

HoldingChild::~HoldingChild() {
    // Closing release first lets a child that is still waiting exit by itself. It is killed only
    // if it has not exited yet.
    CloseIfOpen(release_);
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CloseIfOpen(ready_);
}

bool HoldingChild::WaitUntilHolding() {
    return ReadWithin(ready_, kChildTimeoutMs) == '1';
}

bool HoldingChild::Release() {
    CloseIfOpen(release_);
    // The child's exit closes its end of the ready pipe.
    if (ReadWithin(ready_, kChildTimeoutMs) != '\0') {
        return false;
    }
    int status = 0;
    const bool exited = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status);
    // Clearing pid_ stops the destructor from waiting on a process that has already been reaped.
    pid_ = -1;
    return exited;
}

std::optional<std::string> RunAsOrdinaryUser(const std::function<std::string()>& action) {
    if (::geteuid() != 0) {
        // Without root there is no identity to drop, so the action runs in this process.
        return action();
    }
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(answer[0]);
        // Groups and gid must change before the uid, because once the uid is no longer root they
        // can no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kSpareGid) != 0 || ::setuid(kSpareUid) != 0 ||
            ::geteuid() != kSpareUid) {
            ::_exit(1);
        }
        const std::string bytes = action();
        (void)!::write(answer[1], bytes.data(), bytes.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string bytes;
    bool ended = false;
    for (;;) {
        pollfd ready{answer[0], POLLIN, 0};
        if (::poll(&ready, 1, kChildTimeoutMs) != 1) {
            break;
        }
        char chunk[4096];
        const ssize_t got = ::read(answer[0], chunk, sizeof chunk);
        if (got <= 0) {
            // Only a clean end of file counts as a complete answer. A timeout, a poll failure or a
            // read error leaves ended false, and the child is killed.
            ended = got == 0;
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(answer[0]);
    if (!ended) {
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Failure gives nullopt, so an empty answer from a successful child stays distinguishable from
    // failure.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace velmark::filetest
