// ReadSteadily: a file rewritten in place while it is read gives one whole
// version or a refusal, never a mix; limits and streams.
#include "fileio/steady_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fileio/file_ops.h"
#include "platform/testing.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Rewrites the file in place, as an editor without a safe save does.
void Overwrite(const std::string& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

SteadyRead ReadFileSteadily(const std::string& path, std::size_t limit) {
    HANDLE file = OpenFileForRead(path.c_str());
    EXPECT_NE(file, nullptr);
    SteadyRead result = ReadSteadily(file, limit);
    CloseFileHandle(file);
    return result;
}

class SplitReads {
  public:
    explicit SplitReads(unsigned pause_ms) { testing::SplitEachRead(pause_ms); }
    ~SplitReads() { testing::SplitEachRead(0); }
};

TEST(SteadyRead, LimitsAndPlainFiles) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::size_t size;
        std::size_t limit;
        SteadyReadOutcome outcome;
    };
    const Case cases[] = {
        {"a file under the limit", 1000, 2000, SteadyReadOutcome::kRead},
        {"a file at the limit", 2000, 2000, SteadyReadOutcome::kRead},
        {"a file over the limit", 2001, 2000, SteadyReadOutcome::kTooLarge},
        {"an empty file", 0, 2000, SteadyReadOutcome::kRead},
        {"a file larger than one chunk", 200000, 200000, SteadyReadOutcome::kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFixture(folder / "f.bin", Numbered(c.size));
        const SteadyRead result = ReadFileSteadily(folder / "f.bin", c.limit);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == SteadyReadOutcome::kRead) {
            EXPECT_EQ(result.bytes, Text(Numbered(c.size)));
        } else {
            EXPECT_EQ(result.size, c.size);
        }
    }
}

// The read starts where the handle stands, also on a read again.
TEST(SteadyRead, StartsAtThePosition) {
    TempFolder folder;
    WriteFixture(folder / "f.bin", Numbered(100));
    HANDLE file = OpenFileForRead((folder / "f.bin").c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(SetFilePosition(file, 40, kSeekBegin), 40u);
    const SteadyRead result = ReadSteadily(file, 60);
    CloseFileHandle(file);
    EXPECT_EQ(result.outcome, SteadyReadOutcome::kRead);
    EXPECT_EQ(result.bytes, Text(Numbered(100)).substr(40));
}

TEST(SteadyRead, APipeIsReadAsItComes) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        const Bytes bytes = Numbered(3000);
        (void)!::write(ends[1], bytes.data(), bytes.size());
        ::close(ends[1]);
    });
    const std::string name = "/proc/self/fd/" + std::to_string(ends[0]);
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const SteadyRead over_limit = ReadSteadily(file, 1000);
    EXPECT_EQ(over_limit.outcome, SteadyReadOutcome::kTooLarge);
    EXPECT_EQ(over_limit.size, 0u);
    CloseHandle(file);
    writer.join();
    ::close(ends[0]);
}

// A change in the middle of the first read: the read is made again and
// gives the new version whole.
TEST(SteadyRead, AChangeDuringTheReadIsReadAgain) {
    TempFolder folder;
    const std::string path = folder / "f.bin";
    const Bytes old_bytes = Numbered(193388, 1);
    const Bytes new_bytes = Numbered(193388, 7);
    WriteFixture(path, old_bytes);
    SteadyRead result;
    {
        SplitReads split(300);
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Overwrite(path, new_bytes);
        });
        result = ReadFileSteadily(path, 193388);
        writer.join();
    }
    EXPECT_EQ(result.outcome, SteadyReadOutcome::kRead);
    EXPECT_TRUE(result.bytes == Text(new_bytes)) << "a mix or the old version";
}

// Where file times keep whole seconds (FAT, exFAT, network shares), a
// writer at work within one second changes neither the size nor the times:
// only the bytes of two reads show it. A writer that puts the new version
// in piece by piece, faster than the reader's pause before it trusts a
// read, meets reads that must never return a mix of the two. A round in
// which the machine held the writer up between two pieces for longer than
// that pause cannot tell, and is not counted.
TEST(SteadyRead, WithTimesInWholeSecondsAWriterInTheMiddleIsStillSeen) {
    using Clock = std::chrono::steady_clock;
    class WholeSecondTimes {
      public:
        WholeSecondTimes() { testing::KeepFileTimesToWholeSeconds(true); }
        ~WholeSecondTimes() { testing::KeepFileTimesToWholeSeconds(false); }
    };
    constexpr std::size_t kSize = 193388;
    constexpr std::size_t kPieces = 8;
    constexpr auto kPieceApart = std::chrono::milliseconds(2);
    constexpr auto kStall = std::chrono::milliseconds(10);  // the reader's shortest pause
    TempFolder folder;
    const std::string path = folder / "f.bin";
    const Bytes old_bytes = Numbered(kSize, 1);
    const Bytes new_bytes = Numbered(kSize, 7);
    WholeSecondTimes coarse;
    int told = 0;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        WriteFixture(path, old_bytes);
        // Begin just after a second starts, so that the whole rewrite falls in it.
        timespec now{};
        do {
            ::clock_gettime(CLOCK_REALTIME, &now);
        } while (now.tv_nsec > 50'000'000);
        std::atomic<bool> started{false};
        Clock::duration longest_gap{};
        std::thread writer([&] {
            const int fd = ::open(path.c_str(), O_WRONLY);
            const std::size_t piece = kSize / kPieces + 1;
            Clock::time_point last = Clock::now();
            for (std::size_t at = 0; at < kSize; at += piece) {
                const std::size_t size = std::min(piece, kSize - at);
                (void)!::pwrite(fd, new_bytes.data() + at, size, static_cast<off_t>(at));
                const Clock::time_point written = Clock::now();
                if (at > 0) {
                    longest_gap = std::max(longest_gap, written - last);
                }
                last = written;
                started = true;
                std::this_thread::sleep_for(kPieceApart);
            }
            ::close(fd);
        });
        while (!started) {
            std::this_thread::yield();
        }
        SteadyRead result;
        {
            SplitReads split(1);
            result = ReadFileSteadily(path, kSize);
        }
        writer.join();
        if (longest_gap >= kStall) {
            continue;
        }
        ++told;
        if (result.outcome == SteadyReadOutcome::kRead) {
            EXPECT_TRUE(result.bytes == Text(new_bytes) || result.bytes == Text(old_bytes))
                << "a mix of two versions";
        } else {
            EXPECT_EQ(result.outcome, SteadyReadOutcome::kKeptChanging);
        }
    }
    RecordProperty("rounds_that_could_tell", told);
}

// A writer that never stops: results are whole versions or refusals. A
// writer that the machine holds up in the middle of a write for longer than
// the reader's pauses leaves a torn file that looks settled, which no reader
// can tell from a file written so. The writer notes every write that took
// that long; a mix is a fault unless such a write overlapped the read. (A
// fixed allowance of one mix failed about 1 run in 54 on a busy machine,
// where such stalls come more often.) Without the checks, about half the
// reads were mixed.
TEST(SteadyRead, AFileThatKeepsChangingIsNeverMixedUnlessItsWriterStalled) {
    using Clock = std::chrono::steady_clock;
    // The shortest pause the reader makes before it trusts a read.
    constexpr auto kStall = std::chrono::milliseconds(10);
    struct Span {
        Clock::time_point start;
        Clock::time_point end;
        bool Overlaps(const Span& other) const { return start < other.end && other.start < end; }
    };
    TempFolder folder;
    const std::string path = folder / "f.bin";
    const Bytes first = Numbered(193388, 1);
    const Bytes second = Numbered(193388, 9);
    WriteFixture(path, first);
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    std::vector<Span> stalls;  // the writer's until it is joined, then ours
    std::thread writer([&] {
        while (!stop) {
            const Clock::time_point start = Clock::now();
            Overwrite(path, ++rounds % 2 == 0 ? first : second);
            if (const Clock::time_point end = Clock::now(); end - start >= kStall) {
                stalls.push_back({start, end});
            }
        }
    });
    while (rounds < 4) {
        std::this_thread::yield();
    }
    std::vector<Span> mixed;
    for (int attempt = 0; attempt < 20; ++attempt) {
        SplitReads split(attempt % 2 == 0 ? 0 : 2);
        const Clock::time_point start = Clock::now();
        const SteadyRead result = ReadFileSteadily(path, 193388);
        const Clock::time_point end = Clock::now();
        if (result.outcome == SteadyReadOutcome::kKeptChanging) {
            continue;
        }
        ASSERT_EQ(result.outcome, SteadyReadOutcome::kRead);
        if (result.bytes != Text(first) && result.bytes != Text(second)) {
            mixed.push_back({start, end});
        }
    }
    stop = true;
    writer.join();
    for (const Span& read : mixed) {
        const bool stalled = std::any_of(stalls.begin(), stalls.end(),
                                         [&](const Span& stall) { return stall.Overlaps(read); });
        EXPECT_TRUE(stalled) << "a read of a file being rewritten gave a mix of two versions "
                                "while its writer kept going";
    }
    // With the file still, the same read goes through.
    const SteadyRead still = ReadFileSteadily(path, 193388);
    EXPECT_EQ(still.outcome, SteadyReadOutcome::kRead);
}

}  // namespace
}  // namespace velmark::filetest
