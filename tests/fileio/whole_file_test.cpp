/*
 * Tests the whole-file helpers against real files in temporary folders. ReadFileRange returns a
 * heap block holding part of a file, ReadWholeFile fills a fixed-size destination, and
 * WriteWholeFile replaces a file. A file size limit makes writes fall short, as on a full disk,
 * and shows how raw writes, direct and buffered streams and whole-file writes report it. The last
 * suite has a child process hold the exchange file, to check that opens conflicting with its share
 * mode fail and leave the file's bytes as they were.
 */
#include "fileio/whole_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "fileio/file_ops.h"
#include "fileio/file_stream.h"
#include "fileio/heap.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

// Fill byte for destinations; any byte still equal to it after a read was not written.
constexpr std::uint8_t kGuard = 0xA5;
// Starting value for the count out-parameter; when no block comes back, the count must still hold
// it, showing that the call left it alone.
constexpr std::uint32_t kUntouchedCount = 0xDEADBEEF;

//-----------------------------------------------------------------------------
// ReadFileRange
//-----------------------------------------------------------------------------

TEST(ReadFileRange, ReadsWhatLiesInTheRange) {
    struct Case {
        const char* what;
        std::size_t file_size;
        std::uint32_t start;
        std::uint32_t count;
        bool gives_block;
        std::uint32_t read;
    };
    // A count of 0 means up to the end of the file. A count past the end is cut to what remains:
    // start 10 and count 100 on 50 bytes gives 40. An empty file, or a start at or beyond the end,
    // gives no block.
    const Case cases[] = {
        {"the whole file", 50, 0, 0, true, 50},
        {"the rest from an offset", 50, 20, 0, true, 30},
        {"a range inside", 50, 5, 10, true, 10},
        {"a range past the end is cut", 50, 10, 100, true, 40},
        {"an empty file", 0, 0, 0, false, 0},
        {"a start at the end", 50, 50, 0, false, 0},
        {"a start beyond the end", 50, 60, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Bytes data = Numbered(c.file_size);
        WriteFixture(folder / "f.bin", data);
        std::uint32_t read = kUntouchedCount;
        HeapPtr<char> block(ReadFileRange((folder / "f.bin").c_str(), c.start, c.count, &read));
        ASSERT_EQ(block != nullptr, c.gives_block);
        if (!c.gives_block) {
            EXPECT_EQ(read, kUntouchedCount);
            continue;
        }
        EXPECT_EQ(read, c.read);
        // The block holds the range followed by a zero byte, so it has at least one byte more than
        // the count.
        EXPECT_EQ(std::memcmp(block.get(), data.data() + c.start, c.read), 0);
        EXPECT_EQ(block.get()[c.read], '\0');
    }
}

TEST(ReadFileRange, AMissingFileGivesNothing) {
    TempFolder folder;
    EXPECT_EQ(ReadFileRange((folder / "missing.bin").c_str(), 0, 0), nullptr);
}

//-----------------------------------------------------------------------------
// ReadWholeFile and WriteWholeFile
//-----------------------------------------------------------------------------

// The destination is the capacity, then guard bytes that must survive.
TEST(ReadWholeFile, FillsAtMostTheCapacity) {
    constexpr std::uint32_t kCapacity = 44;
    constexpr std::size_t kGuardBytes = 16;
    struct Case {
        const char* what;
        std::size_t file_size;
    };
    // With a 44-byte capacity, only min(file size, 44) leading bytes change: 100 gives 44, 10
    // gives 10, 0 gives none.
    const Case cases[] = {
        {"a longer file: its excess is ignored", 100},
        {"a file of the capacity", 44},
        {"a shorter file replaces the leading bytes", 10},
        {"an empty file replaces nothing", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const Bytes data = Numbered(c.file_size, 3);
        WriteFixture(folder / "vmscpy.tmp", data);
        // Sixteen guard bytes follow the capacity; a read must not touch them.
        Bytes destination(kCapacity + kGuardBytes, kGuard);
        // Each case returns true, whether the file is longer than the capacity, shorter or empty.
        EXPECT_TRUE(ReadWholeFile(destination.data(), kCapacity, (folder / "vmscpy.tmp").c_str()));
        const std::size_t replaced = std::min<std::size_t>(c.file_size, kCapacity);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + replaced, destination.begin()));
        EXPECT_EQ(Bytes(destination.begin() + replaced, destination.end()),
                  Bytes(destination.size() - replaced, kGuard));
    }
}

TEST(ReadWholeFile, AMissingFileLeavesTheDestinationUntouched) {
    TempFolder folder;
    Bytes destination(44, kGuard);
    // A missing file returns false and writes none of the 44 bytes.
    EXPECT_FALSE(ReadWholeFile(destination.data(), 44, (folder / "vmscpy.tmp").c_str()));
    EXPECT_EQ(destination, Bytes(44, kGuard));
}

TEST(WriteWholeFile, FailsOnlyWhenTheFileCannotBeCreated) {
    TempFolder folder;
    WriteFixture(folder / "plain.bin", Numbered(5));
    const Bytes data = Numbered(44);
    // Three paths that cannot be created as files: one under a regular file, one under a folder
    // that does not exist, and the folder itself.
    for (const std::string& name :
         {folder / "plain.bin/vmscpy.tmp", folder / "no-folder/vmscpy.tmp", folder.path()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteWholeFile(data.data(), name.c_str(), 44));
    }
    // The failed attempt below plain.bin leaves that file's bytes alone.
    EXPECT_EQ(ReadBack(folder / "plain.bin"), Numbered(5));
}

TEST(WriteWholeFile, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    WriteFixture(folder / "vmccpy.tmp", Numbered(3000, 9));
    const Bytes data = Numbered(1892);
    // The 1892 new bytes replace all 3000 old ones; no tail of the longer file remains.
    EXPECT_TRUE(WriteWholeFile(data.data(), (folder / "vmccpy.tmp").c_str(), 1892));
    EXPECT_EQ(ReadBack(folder / "vmccpy.tmp"), data);
}

//-----------------------------------------------------------------------------
// A full disk, through a file size limit
//-----------------------------------------------------------------------------

TEST(FullDisk, WritesComeOutShortAndSaySo) {
    // The file size limit in bytes; each 300-byte write must stop at this many.
    constexpr rlim_t kRoom = 100;
    const Bytes data = Numbered(300);
    struct Case {
        const char* what;
        // Writes `data` to the file and checks what the layer reports.
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"WriteFileBytes",
         [&](const std::string& name) {
             HANDLE file = CreateFileForWrite(name.c_str());
             // A raw write reports the 100 bytes that fit, not 300.
             EXPECT_EQ(WriteFileBytes(file, data.data(), 300), kRoom);
             CloseFileHandle(file);
         }},
        {"a direct stream",
         [&](const std::string& name) {
             UniqueStream stream(OpenStreamForWrite(name.c_str(), kStreamDirect));
             EXPECT_EQ(WriteStream(stream.get(), data.data(), 300), kRoom);
         }},
        // Buffering takes everything; the shortfall shows when the stream closes.
        {"a buffered stream",
         [&](const std::string& name) {
             FileStream* stream = OpenStreamForWrite(name.c_str(), kStreamBuffered);
             EXPECT_EQ(WriteStream(stream, data.data(), 300), 300u);
             // The flush at close falls short, so CloseStream returns false.
             EXPECT_FALSE(CloseStream(stream));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        {
            // The limit holds only inside this block, so the ReadBack after it is not limited.
            ScopedLimit limit(RLIMIT_FSIZE, kRoom);
            c.write(folder / "out.bin");
        }
        // Every layer leaves exactly the first 100 bytes in the file.
        EXPECT_EQ(ReadBack(folder / "out.bin"), Bytes(data.begin(), data.begin() + kRoom));
    }
}

// An exchange file that holds part of a record would paste as part of one
// copy over another; an empty one pastes as nothing.
TEST(FullDisk, AWholeFileWriteThatFallsShortLeavesTheFileEmpty) {
    TempFolder folder;
    const std::string name = folder / "vmccpy.tmp";
    // Starts from a full old record, so an empty file afterwards shows that the short write
    // emptied it.
    WriteFixture(name, Numbered(1892, 4));
    {
        ScopedLimit limit(RLIMIT_FSIZE, 100);
        EXPECT_FALSE(WriteWholeFile(Numbered(1892).data(), name.c_str(), 1892));
    }
    EXPECT_EQ(ReadBack(name), Bytes{});
    Bytes clipboard = Numbered(1892, 7);
    // Reading the emptied file returns true yet changes none of the destination's 1892 bytes.
    EXPECT_TRUE(ReadWholeFile(clipboard.data(), 1892, name.c_str()));
    EXPECT_EQ(clipboard, Numbered(1892, 7));
}

//-----------------------------------------------------------------------------
// Exchange files between two running editors
//-----------------------------------------------------------------------------

// While another process holds the exchange file, the open that conflicts with
// its share mode fails and the file keeps its bytes; once it lets go, the
// same operation succeeds.
TEST(ExchangeFile, AnotherProcessHoldingItRefusesConflictingOpens) {
    const Bytes original = Numbered(44, 1);
    const Bytes copied = Numbered(44, 2);
    struct Case {
        const char* what;
        // What the other editor does and then holds, in its own process.
        std::function<bool()> hold;
        // The conflicting operation here; true when it got through.
        std::function<bool()> contend;
        const Bytes& content_while_held;
        const Bytes& content_after;
    };
    // In the first case, the child holds a read handle, so WriteWholeFile here fails and the file
    // keeps original until release, then takes copied. In the second, the child writes copied and
    // holds the write handle, so ReadWholeFile fails and leaves the guard bytes; after release it
    // reads copied.
    const Case cases[] = {
        {"a copy while the other editor reads",
         [] { return OpenFileForRead("vmscpy.tmp") != nullptr; },
         [&] { return WriteWholeFile(copied.data(), "vmscpy.tmp", 44); }, original, copied},
        {"a paste while the other editor writes",
         [&] {
             HANDLE file = CreateFileForWrite("vmscpy.tmp");
             return file != nullptr && WriteFileBytes(file, copied.data(), 44) == 44;
         },
         [] {
             Bytes clipboard(44, kGuard);
             const bool opened = ReadWholeFile(clipboard.data(), 44, "vmscpy.tmp");
             // Whether or not the open succeeds, the destination is all copied bytes or all guard
             // bytes, never a partial fill.
             EXPECT_EQ(clipboard, opened ? Numbered(44, 2) : Bytes(44, kGuard));
             return opened;
         },
         copied, copied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        // Runs inside the temporary folder, because the cases use the bare name vmscpy.tmp.
        CurrentFolder inside(folder.path());
        WriteFixture("vmscpy.tmp", original);
        HoldingChild other(c.hold);
        // Waits until the child has done its step and holds the file, so contend runs while the
        // hold is in force.
        ASSERT_TRUE(other.WaitUntilHolding());
        EXPECT_FALSE(c.contend());
        EXPECT_EQ(ReadBack("vmscpy.tmp"), c.content_while_held);
        // Once the child lets go, the same operation must succeed.
        ASSERT_TRUE(other.Release());
        EXPECT_TRUE(c.contend());
        EXPECT_EQ(ReadBack("vmscpy.tmp"), c.content_after);
    }
}

}  // namespace
}  // namespace velmark::filetest
