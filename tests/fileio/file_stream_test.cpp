/*
 * Exercises the file stream layer against real files in a temporary folder: opening for read in
 * direct, memory and mapped modes, reading, seeking, asynchronous reads, and opening for write in
 * direct or buffered mode. The reading tests share one fixture that writes a 100-byte numbered
 * file before each test. A parameterized suite runs the same reading contract once per mode. A
 * second suite narrows to the memory and mapped modes, whose seeks and end-of-data reads differ
 * from direct mode. Most streams are held in UniqueStream so they close at scope end, and for a
 * buffered writer that is when its bytes reach the file.
 */
#include "fileio/file_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fileio/file_ops.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

//-----------------------------------------------------------------------------
// Reading: one contract, three ways to read
//-----------------------------------------------------------------------------

struct ReadMode {
    const char* name;
    std::int32_t mode;
    // True only for direct mode, the one mode whose open of a zero-byte file gives a stream;
    // memory and mapped opens return null for it.
    bool opens_empty_file;
};

// gtest calls this to print a parameter, so failure messages show the mode name rather than raw
// struct bytes.
void PrintTo(const ReadMode& mode, std::ostream* out) {
    *out << mode.name;
}

// A stream test over one 100-byte file.
class StreamTest : public ::testing::Test {
  protected:
    // Writes the 100 numbered bytes before each test, into the folder the fixture owns.
    void SetUp() override { WriteFixture(name_, data_); }

    // overlapped is passed straight through; the async tests pass 1 to get a stream that accepts
    // StartAsyncRead, and every other test leaves it 0.
    UniqueStream OpenForRead(std::int32_t mode, std::uint32_t overlapped = 0) const {
        return UniqueStream(OpenStreamForRead(name_.c_str(), mode, overlapped));
    }

    // Must stay declared before name_, since members initialize in declaration order and name_ is
    // built from folder_.
    TempFolder folder_;
    const std::string name_ = folder_ / "data.bin";
    // 100 bytes so that 30-byte requests split the file as 30, 30, 30, 10.
    const Bytes data_ = Numbered(100);
};

class ReadingStream : public StreamTest, public ::testing::WithParamInterface<ReadMode> {
  protected:
    // Opens the fixture file in the current parameter's mode, without overlapped reads.
    UniqueStream Open() const { return OpenForRead(GetParam().mode); }
};

TEST_P(ReadingStream, DeliversTheFileInPiecesAndThenNothing) {
    UniqueStream stream = Open();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->mode, GetParam().mode);
    EXPECT_EQ(stream->direction, kStreamReading);
    EXPECT_EQ(stream->size, 100u);
    // 130 bytes, because the fifth request still asks for 30 bytes at offset 100.
    Bytes read(130, 0);
    std::uint32_t total = 0;
    // Each request returns what remains, up to 30: 100 bytes give 30, 30, 30, then the last 10,
    // then 0 at the end.
    for (std::uint32_t expected : {30u, 30u, 30u, 10u, 0u}) {
        EXPECT_EQ(ReadStream(stream.get(), read.data() + total, 30), expected);
        total += expected;
    }
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 100), data_);
}

TEST_P(ReadingStream, SeeksFromTheBeginning) {
    UniqueStream stream = Open();
    ASSERT_TRUE(stream);
    // In every mode, a seek from the beginning inside the data returns the new position, 40 here.
    EXPECT_EQ(SeekStream(stream.get(), 40, kSeekBegin), 40u);
    Bytes read(10, 0);
    EXPECT_EQ(ReadStream(stream.get(), read.data(), 10), 10u);
    EXPECT_EQ(read, Bytes(data_.begin() + 40, data_.begin() + 50));
}

TEST_P(ReadingStream, TakesNoWrites) {
    UniqueStream stream = Open();
    ASSERT_TRUE(stream);
    // A reading stream refuses the write by returning 0.
    EXPECT_EQ(WriteStream(stream.get(), "xyz", 3), 0u);
    // Closes the stream before reading the file back, so the check covers the close as well.
    stream.reset();
    EXPECT_EQ(ReadBack(name_), data_);
}

TEST_P(ReadingStream, MissingAndEmptyFiles) {
    // A missing file gives null in every mode.
    EXPECT_EQ(OpenStreamForRead((folder_ / "missing.bin").c_str(), GetParam().mode), nullptr);
    WriteFixture(folder_ / "empty.bin", {});
    UniqueStream empty(OpenStreamForRead((folder_ / "empty.bin").c_str(), GetParam().mode));
    EXPECT_EQ(empty != nullptr, GetParam().opens_empty_file);
}

TEST_P(ReadingStream, AFailedOpenLeavesNothingOpen) {
    WriteFixture(folder_ / "empty.bin", {});
    // Counting descriptors before the failing opens; an equal count afterwards shows that no
    // failed open kept a handle.
    const int before = OpenDescriptorCount();
    EXPECT_EQ(OpenStreamForRead((folder_ / "missing.bin").c_str(), GetParam().mode), nullptr);
    // Direct mode opens the empty file successfully, so only the other modes use it as a failing
    // open.
    if (!GetParam().opens_empty_file) {
        EXPECT_EQ(OpenStreamForRead((folder_ / "empty.bin").c_str(), GetParam().mode), nullptr);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// The name generator makes each instance end in its mode name, such as Direct.
INSTANTIATE_TEST_SUITE_P(Modes, ReadingStream,
                         ::testing::Values(ReadMode{"Direct", kStreamDirect, true},
                                           ReadMode{"Memory", kStreamMemory, false},
                                           ReadMode{"Mapped", kStreamMapped, false}),
                         [](const auto& info) { return std::string(info.param.name); });

//-----------------------------------------------------------------------------
// Reading from memory: memory and mapped streams
//-----------------------------------------------------------------------------

using InMemoryStream = ReadingStream;

TEST_P(InMemoryStream, ReadsStopAtTheEnd) {
    UniqueStream stream = Open();
    ASSERT_TRUE(stream);
    // Starts 5 bytes before the end of the 100.
    SeekStream(stream.get(), 95, kSeekBegin);
    Bytes read(10, 0xEE);
    // A 10-byte request gets only 5 bytes, and the fill byte at read[5] shows that nothing was
    // written past them.
    EXPECT_EQ(ReadStream(stream.get(), read.data(), 10), 5u);
    EXPECT_EQ(stream->position, 100u);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 5), Bytes(data_.begin() + 95, data_.end()));
    EXPECT_EQ(read[5], 0xEE);
}

TEST_P(InMemoryStream, SeeksClampInsideTheData) {
    UniqueStream stream = Open();
    ASSERT_TRUE(stream);
    struct Case {
        const char* what;
        std::uint32_t start;
        std::uint32_t offset;
        std::uint32_t origin;
        std::uint32_t position;
        std::uint32_t result;
    };
    // From the beginning, the position clamps to 99, one below the size, whether the offset passes
    // the end (150) or lands on it (100), and the clamped position is returned. From the current
    // position, the offset is added with 32-bit wraparound (50 plus the uint32 of -20 gives 30),
    // and the offset itself is returned. kSeekEnd leaves the position alone and returns the
    // offset.
    const Case cases[] = {
        {"beyond the end from the beginning", 0, 150, kSeekBegin, 99, 99},
        {"onto the end", 0, 100, kSeekBegin, 99, 99},
        {"forward", 10, 20, kSeekCurrent, 30, 20},
        {"back by a two's complement offset", 50, static_cast<std::uint32_t>(-20), kSeekCurrent, 30,
         static_cast<std::uint32_t>(-20)},
        {"from the end is not supported", 42, 7, kSeekEnd, 42, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the position directly, so each case starts from its own point whatever earlier
        // cases did.
        stream->position = c.start;
        EXPECT_EQ(SeekStream(stream.get(), c.offset, c.origin), c.result);
        EXPECT_EQ(stream->position, c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, InMemoryStream,
                         ::testing::Values(ReadMode{"Memory", kStreamMemory, false},
                                           ReadMode{"Mapped", kStreamMapped, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using DirectStream = StreamTest;

TEST_F(DirectStream, SeeksMoveTheFilePosition) {
    UniqueStream stream = OpenForRead(kStreamDirect);
    ASSERT_TRUE(stream);
    // Unlike the in-memory modes, direct mode honours kSeekEnd: offset 0 lands on 100, and -10
    // from there gives 90, so a 20-byte read gets only the last 10.
    EXPECT_EQ(SeekStream(stream.get(), 0, kSeekEnd), 100u);
    EXPECT_EQ(SeekStream(stream.get(), static_cast<std::uint32_t>(-10), kSeekCurrent), 90u);
    Bytes read(20, 0);
    EXPECT_EQ(ReadStream(stream.get(), read.data(), 20), 10u);
}

TEST_F(DirectStream, AnUnknownModeReadsDirectly) {
    // A mode outside the known ones falls back to direct reading: the stored mode becomes
    // kStreamDirect and the stream holds a file.
    UniqueStream stream = OpenForRead(7);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->mode, kStreamDirect);
    EXPECT_NE(stream->file, nullptr);
    Bytes read(100, 0);
    EXPECT_EQ(ReadStream(stream.get(), read.data(), 100), 100u);
    EXPECT_EQ(read, data_);
}

//-----------------------------------------------------------------------------
// Asynchronous reads
//-----------------------------------------------------------------------------

using AsyncStream = StreamTest;

TEST_F(AsyncStream, CompletesThroughTheAlertableWait) {
    UniqueStream stream = OpenForRead(kStreamDirect, 1);
    ASSERT_TRUE(stream);
    Bytes read(30, 0);
    // Starting only queues the read; the state stays pending until polling completes it.
    ASSERT_TRUE(StartAsyncRead(stream.get(), read.data(), 30));
    EXPECT_EQ(stream->async_state, kAsyncPending);
    // The first poll runs the completion routine, the next finds the file signalled.
    EXPECT_EQ(PollAsyncRead(stream.get()), kAsyncPending);
    EXPECT_EQ(PollAsyncRead(stream.get()), kAsyncDone);
    EXPECT_EQ(stream->async_state, kAsyncDone);
    // The buffer is checked only after the poll that reports done.
    EXPECT_EQ(read, Bytes(data_.begin(), data_.begin() + 30));
}

// Each read goes on where the last one stopped and counts what it delivered.
TEST_F(AsyncStream, ReadsFollowEachOther) {
    UniqueStream stream = OpenForRead(kStreamDirect, 1);
    ASSERT_TRUE(stream);
    Bytes read(120, 0);
    EXPECT_EQ(ReadStream(stream.get(), read.data(), 40), 40u);
    EXPECT_EQ(ReadStream(stream.get(), read.data() + 40, 40), 40u);
    // Asks for 40 bytes at offset 80 and gets the 20 that remain.
    EXPECT_EQ(ReadStream(stream.get(), read.data() + 80, 40), 20u);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 100), data_);
}

TEST_F(AsyncStream, AStreamNotOpenedForItRefuses) {
    UniqueStream stream = OpenForRead(kStreamDirect);
    ASSERT_TRUE(stream);
    char read[10];
    // Polling a stream that was not opened with overlapped reads reports done at once.
    EXPECT_EQ(PollAsyncRead(stream.get()), kAsyncDone);
    // Starting a read on such a stream fails and marks it kAsyncRefused.
    EXPECT_FALSE(StartAsyncRead(stream.get(), read, 10));
    EXPECT_EQ(stream->async_state, kAsyncRefused);
    // A null stream is refused too.
    EXPECT_FALSE(StartAsyncRead(nullptr, read, 10));
}

//-----------------------------------------------------------------------------
// Writing
//-----------------------------------------------------------------------------

TEST(WritingStream, ModesOtherThanOneAndTwoWriteDirectly) {
    struct Case {
        std::int32_t mode;
        std::int32_t stored_mode;
        std::uint32_t capacity;
    };
    // Modes 1 and 2 keep their value and get a 1024-byte buffer; 0, 5 and -1 all store mode 0 with
    // no buffer.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1024}, {2, 2, 1024}, {5, 0, 0}, {-1, 0, 0}};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // Every case reopens the same out.bin. A buffered case reading back 0 bytes right after
        // its write shows that the open truncated the previous case's abc.
        UniqueStream stream(OpenStreamForWrite((folder / "out.bin").c_str(), c.mode));
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->mode, c.stored_mode);
        EXPECT_EQ(stream->direction, kStreamWriting);
        EXPECT_EQ(stream->size, c.capacity);
        EXPECT_EQ(stream->buffer != nullptr, c.capacity != 0);
        // A direct stream writes at once, a buffered one not before it closes.
        EXPECT_EQ(WriteStream(stream.get(), "abc", 3), 3u);
        EXPECT_EQ(ReadBack(folder / "out.bin")->size(), c.capacity == 0 ? 3u : 0u);
        // Closing through reset writes out a buffered stream's bytes.
        stream.reset();
        EXPECT_EQ(ReadBack(folder / "out.bin"), (Bytes{'a', 'b', 'c'}));
    }
}

TEST(WritingStream, ABufferedStreamGrowsToTwiceWhatItNeeds) {
    TempFolder folder;
    const std::string name = folder / "out.bin";
    const Bytes data = Numbered(1510);
    FileStream* stream = OpenStreamForWrite(name.c_str(), kStreamBuffered);
    ASSERT_NE(stream, nullptr);
    // 1500 bytes do not fit the 1024-byte start, so the buffer grows to twice 1500, which is 3000.
    EXPECT_EQ(WriteStream(stream, data.data(), 1500), 1500u);
    EXPECT_EQ(stream->size, 3000u);
    // The next 10 bytes fit in the 3000, so the size stays.
    EXPECT_EQ(WriteStream(stream, data.data() + 1500, 10), 10u);
    EXPECT_EQ(stream->size, 3000u);
    // position counts the bytes held so far, 1500 plus 10.
    EXPECT_EQ(stream->position, 1510u);
    // Nothing reaches the file until CloseStream, which returns true here once the 1510 bytes are
    // written.
    EXPECT_EQ(ReadBack(name)->size(), 0u);
    EXPECT_TRUE(CloseStream(stream));
    EXPECT_EQ(ReadBack(name), data);
}

TEST(WritingStream, AnEmptyBufferedStreamLeavesAnEmptyFile) {
    TempFolder folder;
    const std::string name = folder / "out.bin";
    WriteFixture(name, Numbered(50));
    // The open truncates the 50-byte file, and closing a stream that holds nothing leaves it at
    // zero bytes.
    EXPECT_TRUE(CloseStream(OpenStreamForWrite(name.c_str(), kStreamBuffered)));
    EXPECT_EQ(ReadBack(name), Bytes{});
}

// A write the buffer can't grow for is refused whole: it takes nothing, and
// the stream keeps its buffer and what it took before.
TEST(WritingStream, AWriteThatCannotBeBufferedLosesNothing) {
    struct Case {
        const char* what;
        std::function<std::uint32_t(FileStream*)> write;
    };
    std::vector<Case> cases = {
        // Never copied, so no data needs to stand behind the count.
        {"more than 32 bits can count",
         [](FileStream* stream) { return WriteStream(stream, "x", 0xFFFFFFFF); }},
    };
#if !defined(__SANITIZE_ADDRESS__)
    // The address space is limited just above what the process uses. (The
    // sanitizers reserve vast address space and can't run so.)
    const Bytes large(64 << 20, 0x5A);
    // Caps the address space 16 MiB above current use only while the write runs, so the buffer
    // cannot grow to take 64 MiB.
    cases.push_back({"a heap that can't grow the buffer", [&](FileStream* stream) {
                         ScopedLimit limit(RLIMIT_AS, AddressSpaceInUse() + (16 << 20));
                         return WriteStream(stream, large.data(),
                                            static_cast<std::uint32_t>(large.size()));
                     }});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string name = folder / "out.bin";
        UniqueStream stream(OpenStreamForWrite(name.c_str(), kStreamBuffered));
        ASSERT_TRUE(stream);
        // Puts 5 bytes in first, so the test can check that they survive the refused write.
        ASSERT_EQ(WriteStream(stream.get(), "front", 5), 5u);
        const void* buffer_before = stream->buffer;
        EXPECT_EQ(c.write(stream.get()), 0u);
        // The refused write leaves the same buffer, the 5-byte position and the 1024-byte
        // capacity.
        EXPECT_EQ(stream->buffer, buffer_before);
        EXPECT_EQ(stream->position, 5u);
        EXPECT_EQ(stream->size, 1024u);
        // A later small write still goes through, and the file holds front then back with nothing
        // from the refused write.
        ASSERT_EQ(WriteStream(stream.get(), "back", 4), 4u);
        stream.reset();
        EXPECT_EQ(ReadBack(name), (Bytes{'f', 'r', 'o', 'n', 't', 'b', 'a', 'c', 'k'}));
    }
}

//-----------------------------------------------------------------------------
// What no stream does
//-----------------------------------------------------------------------------

TEST(StreamMisuse, WrongDirectionsAndNullStreamsDoNothing) {
    TempFolder folder;
    WriteFixture(folder / "in.bin", Numbered(10));
    UniqueStream reading(OpenStreamForRead((folder / "in.bin").c_str(), kStreamMemory));
    UniqueStream writing(OpenStreamForWrite((folder / "out.bin").c_str(), kStreamBuffered));
    ASSERT_TRUE(reading && writing);
    char bytes[10] = {};
    struct Case {
        const char* what;
        FileStream* stream;
    };
    // On a null stream or a writing stream, reads and seeks both return 0.
    for (const Case& c : {Case{"null", nullptr}, Case{"writing stream", writing.get()}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadStream(c.stream, bytes, 10), 0u);
        EXPECT_EQ(SeekStream(c.stream, 3, kSeekBegin), 0u);
    }
    EXPECT_EQ(WriteStream(nullptr, bytes, 10), 0u);
    EXPECT_EQ(WriteStream(reading.get(), bytes, 10), 0u);
    // The seek to 3 on the writing stream moved nothing, so its position is still 0.
    EXPECT_EQ(writing->position, 0u);
    // CloseStream accepts null and reports success.
    EXPECT_TRUE(CloseStream(nullptr));
}

}  // namespace
}  // namespace velmark::filetest
