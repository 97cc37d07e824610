// The kernel's file calls over POSIX, as the file access layer relies on them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

// Error numbers the platform produces that the program itself never names.
constexpr DWORD kErrorNegativeSeek = 131;
constexpr DWORD kErrorInvalidAddress = 487;
constexpr DWORD kErrorFileInvalid = 1006;

// Handle closes its HANDLE on destruction unless the handle is INVALID_HANDLE_VALUE or null;
// copying is deleted, so no two objects close the same handle.
class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Close ends an opening early and marks the handle invalid, so the destructor does not close
    // it a second time; the tests use this before checking the file on disk.
    void Close() {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_;
};

// Open calls CreateFileA with no security attributes and no template; the flags default to a plain
// file, and the completion-routine test passes FILE_FLAG_OVERLAPPED.
HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition,
            DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileA(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Each case must fail with INVALID_HANDLE_VALUE and the listed error; the share mode is always
// kShareAll, so sharing never causes one of these refusals.
TEST(KernelFiles, FailedOpensNameTheirCause) {
    TempFolder folder;
    WriteFixture(folder / "file.bin", Numbered(10));
    // A named pipe with nobody at the other end would hold a waiting open up
    // for ever; whoever opens it for writing gets a refusal at once.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // A path through a regular file (file.bin/x.bin) counts as a missing path, and a folder
    // refuses both reading and writing; TRUNCATE_EXISTING without write access is a bad parameter,
    // and an empty name is a missing path.
    const Case cases[] = {
        {folder / "missing.bin", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {folder / "missing.bin", GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
        {folder / "no-folder/x.bin", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {folder / "no-folder/x.bin", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {folder / "file.bin/x.bin", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {folder.path(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {folder.path(), GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {folder / "pipe", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {folder / "pipe", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {folder / "pipe", GENERIC_READ, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {"/dev/zero", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {folder / "file.bin", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {folder / "file.bin", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {"", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.name + "' disposition " + std::to_string(c.disposition));
        SetLastError(ERROR_SUCCESS);
        Handle file(Open(c.name, c.access, kShareAll, c.disposition));
        EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the failed opens, including CREATE_NEW and TRUNCATE_EXISTING on file.bin, may have
    // changed its ten bytes.
    EXPECT_EQ(ReadBack(folder / "file.bin"), Numbered(10));
}

// A pipe or a device opens for reading, as on the platform, and says what
// it is (the file layer refuses them: tests/fileio/file_ops_test.cpp).
TEST(KernelFiles, KindsOfWhatOpensForReading) {
    TempFolder folder;
    WriteFixture(folder / "file.bin", Numbered(10));
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        DWORD type;
    };
    const Case cases[] = {
        {folder / "file.bin", FILE_TYPE_DISK},
        {folder / "pipe", FILE_TYPE_PIPE},
        {"/dev/zero", FILE_TYPE_CHAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The read open of the FIFO is expected to return at once, although nothing writes to it.
        Handle file(Open(c.name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(file.get()), c.type);
    }
    // A made-up handle value that was never opened must give FILE_TYPE_UNKNOWN and leave
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetFileType(reinterpret_cast<HANDLE>(std::uintptr_t{0x7FF0})), FILE_TYPE_UNKNOWN);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Two names of one file are one file; a copy is another. Sizes and times
// follow the file.
TEST(KernelFiles, InformationTellsFilesApartAndFollowsChanges) {
    TempFolder folder;
    WriteFixture(folder / "one.bin", Numbered(300));
    WriteFixture(folder / "copy.bin", Numbered(300));
    ASSERT_EQ(::link((folder / "one.bin").c_str(), (folder / "two.bin").c_str()), 0);
    // info_of opens the name afresh and returns the handle's information after the Handle has
    // closed it; a failed query only records a test failure.
    const auto info_of = [&](const std::string& name) {
        Handle file(Open(folder / name, GENERIC_READ, kShareAll, OPEN_EXISTING));
        BY_HANDLE_FILE_INFORMATION info{};
        EXPECT_TRUE(GetFileInformationByHandle(file.get(), &info));
        return info;
    };
    // Two openings name one file when the volume serial and both halves of the file index match,
    // as they do for the hard link two.bin but not for copy.bin.
    const auto same = [](const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
        return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
               a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    };
    const BY_HANDLE_FILE_INFORMATION one = info_of("one.bin");
    EXPECT_TRUE(same(one, info_of("two.bin")));
    EXPECT_FALSE(same(one, info_of("copy.bin")));
    EXPECT_EQ(one.nFileSizeLow, 300u);
    // The count is 2 because two.bin was linked to one.bin.
    EXPECT_EQ(one.nNumberOfLinks, 2u);
    EXPECT_EQ(one.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);

    // A write moves the change time; the system time is in the same units.
    Handle file(Open(folder / "one.bin", GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING));
    FILE_BASIC_INFO before{};
    ASSERT_TRUE(GetFileInformationByHandleEx(file.get(), FileBasicInfo, &before, sizeof before));
    // UTIME_OMIT leaves the access time as it is, so only the modification time is set.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};  // mtime: 2001-09-09
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "one.bin").c_str(), times, 0), 0);
    FILE_BASIC_INFO after{};
    ASSERT_TRUE(GetFileInformationByHandleEx(file.get(), FileBasicInfo, &after, sizeof after));
    // (11644473600 + 1000000000) seconds times 10^7 gives the steps from 1601 to the mtime that
    // was set, where 11644473600 is the gap from 1601 to 1970.
    constexpr LONGLONG kStepsTo2001 = (11644473600LL + 1000000000LL) * 10000000LL;
    EXPECT_EQ(after.LastWriteTime.QuadPart, kStepsTo2001);
    EXPECT_GE(after.ChangeTime.QuadPart, before.ChangeTime.QuadPart);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // The two DWORD halves are joined into one 64-bit count, so they can be compared with
    // ChangeTime.
    const LONGLONG now_steps =
        static_cast<LONGLONG>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
    EXPECT_LE(after.ChangeTime.QuadPart, now_steps);
    // The change time must fall within the last 600 seconds (6×10^9 steps), so a clock in the
    // wrong units or from the wrong epoch fails.
    EXPECT_GT(after.ChangeTime.QuadPart, now_steps - 600LL * 10000000LL);
    SetLastError(ERROR_SUCCESS);
    // 8 bytes is smaller than FILE_BASIC_INFO, so the query must refuse with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(GetFileInformationByHandleEx(file.get(), FileBasicInfo, &after, 8));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

// The standard streams as handles: the bytes go through unchanged, and the
// same stream is always the same handle.
TEST(KernelFiles, StandardStreamsAreHandles) {
    TempFolder folder;
    WriteFixture(folder / "in.bin", Numbered(5000));
    // The real standard input is kept in a duplicate and put back later, so the rest of the run
    // keeps its input.
    const int saved = ::dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    const int in = ::open((folder / "in.bin").c_str(), O_RDONLY);
    // in.bin takes descriptor 0, so the standard input handle reads the fixture file.
    ASSERT_EQ(::dup2(in, STDIN_FILENO), STDIN_FILENO);
    ::close(in);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    EXPECT_EQ(GetStdHandle(STD_INPUT_HANDLE), input);
    EXPECT_EQ(GetFileType(input), FILE_TYPE_DISK);
    filetest::Bytes bytes(6000);
    DWORD got = 0;
    // Asking for 6000 bytes from a 5000-byte file succeeds with 5000; the buffer is then cut to
    // what was read.
    EXPECT_TRUE(ReadFile(input, bytes.data(), 6000, &got, nullptr));
    bytes.resize(got);
    EXPECT_EQ(bytes, Numbered(5000));
    DWORD written = 0;
    // in.bin was opened O_RDONLY, so a write through the input handle is refused.
    EXPECT_FALSE(WriteFile(input, bytes.data(), 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A handle closed by mistake is made again; the stream itself stays open.
    CloseHandle(input);
    EXPECT_EQ(GetFileType(GetStdHandle(STD_INPUT_HANDLE)), FILE_TYPE_DISK);
    ASSERT_EQ(::dup2(saved, STDIN_FILENO), STDIN_FILENO);
    ::close(saved);
    CloseHandle(GetStdHandle(STD_INPUT_HANDLE));  // the next use takes the restored stream
    // A standard-handle id the call does not know gives INVALID_HANDLE_VALUE.
    EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
}

// Each disposition runs on a fresh folder, either empty or holding a 10-byte file; size_after is
// both the handle's size and the size on disk after closing, and error is the last error after a
// successful open.
TEST(KernelFiles, DispositionsCreateOpenAndEmpty) {
    struct Case {
        DWORD disposition;
        bool exists;
        std::size_t size_after;
        DWORD error;
    };
    const Case cases[] = {
        {CREATE_NEW, false, 0, ERROR_SUCCESS},
        {CREATE_ALWAYS, false, 0, ERROR_SUCCESS},
        {CREATE_ALWAYS, true, 0, ERROR_ALREADY_EXISTS},
        {OPEN_EXISTING, true, 10, ERROR_SUCCESS},
        {OPEN_ALWAYS, false, 0, ERROR_SUCCESS},
        {OPEN_ALWAYS, true, 10, ERROR_ALREADY_EXISTS},
        {TRUNCATE_EXISTING, true, 0, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("disposition " + std::to_string(c.disposition) +
                     (c.exists ? " on a file" : " on nothing"));
        TempFolder folder;
        const std::string name = folder / "f.bin";
        if (c.exists) {
            WriteFixture(name, Numbered(10));
        }
        Handle file(Open(name, kReadWrite, 0, c.disposition));
        ASSERT_TRUE(file.valid());
        // A successful open still sets the last error: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or
        // OPEN_ALWAYS found the file, ERROR_SUCCESS otherwise.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(GetFileSize(file.get(), nullptr), c.size_after);
        file.Close();
        EXPECT_EQ(ReadBack(name)->size(), c.size_after);
    }
}

// Two openings of one file in this process: the second meets the first's share
// mode exactly as another process's would. A refused create must not empty the file.
TEST(KernelFiles, ShareModesDecideWhetherASecondOpeningCoexists) {
    struct Opening {
        DWORD access;
        DWORD share;
    };
    struct Case {
        const char* what;
        Opening first;
        Opening second;
        bool coexist;
    };
    // reader shares only reading and writer shares only writing, so each one denies the other's
    // access.
    const Opening reader{GENERIC_READ, FILE_SHARE_READ};
    const Opening writer{GENERIC_WRITE, FILE_SHARE_WRITE};
    // A second opening must share every access the first was granted, and ask only for accesses
    // the first shares; a writer with kShareAll therefore still blocks a reader that does not
    // share writing.
    const Case cases[] = {
        {"two readers", reader, reader, true},
        {"two writers", writer, writer, true},
        {"writer after reader", reader, writer, false},
        {"reader after writer", writer, reader, false},
        {"sharing everything", {kReadWrite, kShareAll}, {kReadWrite, kShareAll}, true},
        {"exclusive reader first", {GENERIC_READ, 0}, reader, false},
        {"exclusive reader second", reader, {GENERIC_READ, 0}, false},
        {"reader denying write after a sharing writer", {GENERIC_WRITE, kShareAll}, reader, false},
        {"reader after a reader sharing write", {GENERIC_READ, kShareAll}, reader, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string name = folder / "shared.tmp";
        WriteFixture(name, Numbered(44));
        Handle first(Open(name, c.first.access, c.first.share, OPEN_EXISTING));
        ASSERT_TRUE(first.valid());
        // A writing second opening uses CREATE_ALWAYS, so a refused open shows whether it emptied
        // the file before refusing.
        const DWORD disposition = (c.second.access & GENERIC_WRITE) ? CREATE_ALWAYS : OPEN_EXISTING;
        Handle second(Open(name, c.second.access, c.second.share, disposition));
        EXPECT_EQ(second.valid(), c.coexist);
        if (!c.coexist) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
            // The 44 bytes must still be in the file after the refusal.
            EXPECT_EQ(ReadBack(name), Numbered(44));
            // Once the first opening has closed, the same request must succeed, which shows its
            // share claims went with the handle.
            first.Close();
            Handle after_close(Open(name, c.second.access, c.second.share, disposition));
            EXPECT_TRUE(after_close.valid()) << "the first opening's claims outlived it";
        }
    }
}

TEST(KernelFiles, ReadWriteAndMoveThePosition) {
    TempFolder folder;
    Handle file(Open(folder / "f.bin", kReadWrite, 0, CREATE_NEW));
    ASSERT_TRUE(file.valid());
    const Bytes data = Numbered(100);
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(file.get(), data.data(), 100, &moved, nullptr));
    EXPECT_EQ(moved, 100u);
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 100u);

    // Seeking -30 from the end of a 100-byte file lands at 70.
    EXPECT_EQ(SetFilePointer(file.get(), -30, nullptr, FILE_END), 70u);
    Bytes tail(50, 0);
    ASSERT_TRUE(ReadFile(file.get(), tail.data(), 50, &moved, nullptr));
    EXPECT_EQ(moved, 30u);  // the end of the file cuts the read short, without failing
    EXPECT_TRUE(std::equal(data.begin() + 70, data.end(), tail.begin()));
    // A read at the end returns success with zero bytes.
    ASSERT_TRUE(ReadFile(file.get(), tail.data(), 50, &moved, nullptr));
    EXPECT_EQ(moved, 0u);

    EXPECT_EQ(SetFilePointer(file.get(), 10, nullptr, FILE_BEGIN), 10u);
    EXPECT_EQ(SetFilePointer(file.get(), 5, nullptr, FILE_CURRENT), 15u);
    // From 15, a move of -16 would reach -1, so the call fails with the negative-seek error; the
    // next call shows the position is still 15.
    EXPECT_EQ(SetFilePointer(file.get(), -16, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
    EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, FILE_CURRENT), 15u);
    EXPECT_TRUE(FlushFileBuffers(file.get()));
    EXPECT_TRUE(SetEndOfFile(file.get()));  // the file ends at the position
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 15u);
}

TEST(KernelFiles, CallsRefuseWhatTheHandleDoesNotAllow) {
    TempFolder folder;
    WriteFixture(folder / "f.bin", Numbered(10));
    Handle reader(Open(folder / "f.bin", GENERIC_READ, kShareAll, OPEN_EXISTING));
    Handle writer(Open(folder / "f.bin", GENERIC_WRITE, kShareAll, OPEN_EXISTING));
    char byte = 'x';
    // moved starts at 99, so the check below shows that a failed write sets the count to 0.
    DWORD moved = 99;
    EXPECT_FALSE(WriteFile(reader.get(), &byte, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(moved, 0u);
    EXPECT_FALSE(ReadFile(writer.get(), &byte, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader.get()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    HANDLE closed = Open(folder / "f.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
    // Closing the same handle twice fails the second time, and after the first close the value no
    // longer works as a handle for reading either.
    EXPECT_TRUE(CloseHandle(closed));
    EXPECT_FALSE(CloseHandle(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(closed, &byte, 1, &moved, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // GetFileSize on INVALID_HANDLE_VALUE returns INVALID_FILE_SIZE.
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
}

// A file size limit stands in for a full disk: the write moves what fits,
// says how much, and fails with the platform's disk-full error instead of
// the process being ended by SIGXFSZ.
TEST(KernelFiles, AFullDiskCutsAWriteShortAndSaysSo) {
    TempFolder folder;
    Handle file(Open(folder / "f.bin", GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(file.valid());
    struct sigaction action {};
    // The kernel layer is expected to have set SIGXFSZ to be ignored already; otherwise going past
    // the limit would end the process.
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN);

    const Bytes data = Numbered(300);
    DWORD written = 0;
    {
        // Inside this block a 100-byte file size limit lets in only the first 100 of the 300
        // bytes.
        ScopedLimit limit(RLIMIT_FSIZE, 100);
        EXPECT_FALSE(WriteFile(file.get(), data.data(), 300, &written, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    }
    // written is checked after the block: the count of 100 must survive the failed call.
    EXPECT_EQ(written, 100u);
    file.Close();
    EXPECT_EQ(ReadBack(folder / "f.bin"), Bytes(data.begin(), data.begin() + 100));
}

TEST(KernelFiles, AViewShowsTheFileAndOutlivesItsHandles) {
    TempFolder folder;
    const Bytes data = Numbered(5000);
    WriteFixture(folder / "f.bin", data);
    Handle file(Open(folder / "f.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    // Sizes of zero map the whole file.
    HANDLE mapping = CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // The mapping handle and the file handle are both closed before the view is read, to show that
    // the view keeps the file's contents on its own.
    EXPECT_TRUE(CloseHandle(mapping));
    file.Close();
    EXPECT_EQ(std::memcmp(view, data.data(), data.size()), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    // A second unmap of the same address fails with the invalid-address error.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), kErrorInvalidAddress);
}

TEST(KernelFiles, MappingsRefuseEmptyFilesAndWriteOnlyHandles) {
    TempFolder folder;
    WriteFixture(folder / "empty.bin", {});
    Handle empty(Open(folder / "empty.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    // An empty file cannot be mapped with a size of zero, which gives the file-invalid error.
    EXPECT_EQ(CreateFileMappingA(empty.get(), nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileInvalid);

    Handle writer(Open(folder / "w.bin", GENERIC_WRITE, 0, CREATE_ALWAYS));
    // PAGE_READONLY needs read access, which a GENERIC_WRITE handle does not have.
    EXPECT_EQ(CreateFileMappingA(writer.get(), nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A file handle is not a mapping handle, so MapViewOfFile refuses it with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(MapViewOfFile(writer.get(), FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Records the last completion call; error starts at 0xFFFF, so a routine that never ran cannot
// pass for ERROR_SUCCESS.
struct CompletionRecord {
    int calls = 0;
    DWORD error = 0xFFFF;
    DWORD bytes = 0;
    LPOVERLAPPED request = nullptr;
};
// The record is global because the routine gets only the OVERLAPPED as context; each test resets
// it before use.
CompletionRecord completion_record;

void RecordCompletion(DWORD error, DWORD bytes, LPOVERLAPPED request) {
    ++completion_record.calls;
    completion_record.error = error;
    completion_record.bytes = bytes;
    completion_record.request = request;
}

TEST(KernelFiles, ACompletionRoutineRunsOnlyInAnAlertableWait) {
    TempFolder folder;
    const Bytes data = Numbered(100);
    WriteFixture(folder / "f.bin", data);
    Handle file(
        Open(folder / "f.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_OVERLAPPED));
    completion_record = {};
    OVERLAPPED request{};
    // The read starts at offset 60 of 100 bytes, so only 40 of the 64 bytes asked for arrive.
    request.Offset = 60;
    Bytes buffer(64, 0);
    ASSERT_TRUE(ReadFileEx(file.get(), buffer.data(), 64, &request, RecordCompletion));
    EXPECT_EQ(completion_record.calls, 0);
    // A non-alertable wait sees the file handle signalled but must not run the routine.
    EXPECT_EQ(WaitForSingleObjectEx(file.get(), 0, FALSE), WAIT_OBJECT_0);
    EXPECT_EQ(completion_record.calls, 0);

    // An alertable wait runs the queued routine and returns WAIT_IO_COMPLETION instead of the
    // object's state.
    EXPECT_EQ(WaitForSingleObjectEx(file.get(), 0, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(completion_record.calls, 1);
    EXPECT_EQ(completion_record.error, ERROR_SUCCESS);
    EXPECT_EQ(completion_record.bytes, 40u);
    EXPECT_EQ(completion_record.request, &request);
    EXPECT_TRUE(std::equal(data.begin() + 60, data.end(), buffer.begin()));
    // With nothing queued, the next alertable wait returns the signalled handle, and the routine
    // stays at one call.
    EXPECT_EQ(WaitForSingleObjectEx(file.get(), 0, TRUE), WAIT_OBJECT_0);
    EXPECT_EQ(completion_record.calls, 1);

    // At the end of the file the routine learns so; an alertable sleep runs it too.
    request = OVERLAPPED{};
    // Offset 100 is the end of the file, so the routine gets ERROR_HANDLE_EOF and zero bytes.
    request.Offset = 100;
    ASSERT_TRUE(ReadFileEx(file.get(), buffer.data(), 64, &request, RecordCompletion));
    EXPECT_EQ(SleepEx(0, TRUE), WAIT_IO_COMPLETION);
    EXPECT_EQ(completion_record.calls, 2);
    EXPECT_EQ(completion_record.error, ERROR_HANDLE_EOF);
    EXPECT_EQ(completion_record.bytes, 0u);
}

TEST(KernelFiles, ReadFileExNeedsAnOverlappedHandle) {
    TempFolder folder;
    WriteFixture(folder / "f.bin", Numbered(10));
    Handle file(Open(folder / "f.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    completion_record = {};
    OVERLAPPED request{};
    char buffer[10];
    // The handle was opened without FILE_FLAG_OVERLAPPED, so ReadFileEx refuses it and queues
    // nothing, and the alertable sleep returns 0 rather than WAIT_IO_COMPLETION.
    EXPECT_FALSE(ReadFileEx(file.get(), buffer, 10, &request, RecordCompletion));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SleepEx(0, TRUE), 0u);
    EXPECT_EQ(completion_record.calls, 0);
    // A null handle makes even an alertable wait fail.
    EXPECT_EQ(WaitForSingleObjectEx(nullptr, 0, TRUE), WAIT_FAILED);
}

TEST(KernelFiles, SystemMessagesInPlainEnglish) {
    struct Case {
        DWORD id;
        const char* text;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {ERROR_SHARING_VIOLATION,
         "The process cannot access the file because it is being used by another process.\r\n"},
        {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char text[200];
        // The returned length leaves out the terminating null and counts the CR LF that each
        // message ends with.
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, c.id, 0, text, sizeof text, nullptr),
                  std::strlen(c.text));
        EXPECT_STREQ(text, c.text);
    }
    char small[10];
    // A 10-byte buffer is too small for the message, so the call returns 0 and gives no cut text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small,
                             sizeof small, nullptr),
              0u);
    // The id 0xDEAD has no message here, so the call gives 0.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, small, sizeof small,
                             nullptr),
              0u);
}

TEST(KernelFiles, ModulePathAndCurrentDirectory) {
    // The expected path is what /proc/self/exe links to.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    char path[4096];
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), exe.size());
    EXPECT_EQ(path, exe);
    // With a buffer of 5, the call returns 5 and holds the first 4 characters plus a null, so a
    // cut name is still terminated.
    EXPECT_EQ(GetModuleFileNameA(GetModuleHandleA(nullptr), path, 5), 5u);
    EXPECT_EQ(std::string(path), exe.substr(0, 4));

    TempFolder folder;
    CurrentFolder restore(".");  // brings back the directory the test moves away from
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    // canonical resolves any links in the temporary folder's path, because the current directory
    // is reported resolved.
    const std::string here = std::filesystem::canonical(folder.path()).string();
    // With no buffer, the call returns the length it needs including the null, one more than it
    // returns on success.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), here.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA(sizeof path, path), here.size());
    EXPECT_EQ(path, here);
    EXPECT_FALSE(SetCurrentDirectoryA("no-folder/deeper"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(KernelFiles, DeleteAndRenameRespectOpenings) {
    TempFolder folder;
    const std::string a = folder / "a.bin";
    const std::string b = folder / "b.bin";
    WriteFixture(a, Numbered(10, 1));
    WriteFixture(b, Numbered(20, 2));

    // Without MOVEFILE_REPLACE_EXISTING, a rename onto an existing name fails, and b keeps its 20
    // bytes.
    EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadBack(b), Numbered(20, 2));
    {
        // An opening of a that does not share delete blocks both renaming and deleting a.
        Handle holder(Open(a, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
        EXPECT_FALSE(MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(DeleteFileA(a.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // Once the holder has closed, the replacing move puts a's bytes at b and removes the name a.
    EXPECT_TRUE(
        MoveFileExA(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(ReadBack(b), Numbered(10, 1));
    EXPECT_FALSE(ReadBack(a));
    {
        // An opening that shares delete lets DeleteFileA succeed while the opening is still alive.
        Handle sharing(Open(b, GENERIC_READ, kShareAll, OPEN_EXISTING));
        EXPECT_TRUE(DeleteFileA(b.c_str()));
    }
    // Once the sharing handle has closed the file is gone, so a second delete finds nothing.
    EXPECT_FALSE(DeleteFileA(b.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileExA((folder / "none/x").c_str(), b.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace velmark::filetest
