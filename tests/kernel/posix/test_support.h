// Fixtures for the file tests: a private folder per test, small files written
// by the test, a child process that holds a file open, and resource limits
// that inject a full disk or an exhausted heap.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/kernel/temp_folder.h"

namespace velmark::filetest {

using Bytes = std::vector<std::uint8_t>;

// `count` bytes that differ from their neighbours, so a misplaced byte shows.
Bytes Numbered(std::size_t count, std::uint8_t first = 0);

using test::TempFolder;

void WriteFixture(const std::string& path, const Bytes& bytes);
// The file's bytes, or nothing when it can't be read.
std::optional<Bytes> ReadBack(const std::string& path);
// The names in the folder, sorted.
std::vector<std::string> Entries(const std::string& folder);

// Makes `folder` the current directory until the scope ends.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    std::string previous_;
};

// Lowers a resource's soft limit until the scope ends.
class ScopedLimit {
  public:
    ScopedLimit(int resource, rlim_t soft_limit);
    ~ScopedLimit();
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

  private:
    int resource_;
    rlimit saved_{};
};

// The descriptors this process has open.
int OpenDescriptorCount();

// Bytes of address space this process has mapped.
rlim_t AddressSpaceInUse();

// A child process that opens something with `open_and_hold` (true when it
// could) and keeps it open until Release(). Every wait is bounded.
class HoldingChild {
  public:
    explicit HoldingChild(const std::function<bool()>& open_and_hold);
    ~HoldingChild();
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // True once the child reports that it holds what it opened; false when it
    // could not open it or did not answer in time.
    bool WaitUntilHolding();
    // Lets the child close everything and exit; true when it exited in time.
    bool Release();

  private:
    pid_t pid_ = -1;
    int ready_ = -1;    // read end: one byte from the child, then end of file when it exits
    int release_ = -1;  // write end: closing it tells the child to exit
};

// The spare user and group that tests run as when they need an ordinary
// user: permission checks do not stop root.
inline constexpr uid_t kSpareUid = 45678;
inline constexpr gid_t kSpareGid = 45678;

// Runs `action` as an ordinary user and returns the bytes it gave back:
// when this process is root, in a forked child that first drops to
// kSpareUid and kSpareGid with no supplementary groups; otherwise here.
// Nothing when the child could not drop its rights or did not answer in time.
std::optional<std::string> RunAsOrdinaryUser(const std::function<std::string()>& action);

// RunAsOrdinaryUser for an action that returns a plain value.
template <class T>
std::optional<T> AsOrdinaryUser(const std::function<T()>& action) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto bytes = RunAsOrdinaryUser([&action] {
        const T value = action();
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    });
    if (!bytes || bytes->size() != sizeof(T)) {
        return std::nullopt;
    }
    T value;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

}  // namespace velmark::filetest
