// What an open file is (its kind, identity, size and times), the standard
// streams as handles, and the system time in the same units.
//
// Index
//   [SECTION] Times
//   [SECTION] Standard streams
//   [SECTION] Information about an open file
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/kernel_objects.h"
#include "platform/kernel/posix/stat_conversion.h"
#include "platform/testing.h"

namespace velmark::kernel {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Times
//-----------------------------------------------------------------------------

std::atomic<bool> g_whole_second_times{false};

LARGE_INTEGER ToLargeInteger(const timespec& time) {
    timespec shown = time;
    if (g_whole_second_times) {
        shown.tv_nsec = 0;
    }
    LARGE_INTEGER value{};
    value.QuadPart = FileTimeSteps(shown);
    return value;
}

//-----------------------------------------------------------------------------
// [SECTION] Standard streams
//-----------------------------------------------------------------------------

// Each stream's handle is made on first use from a duplicate of its
// descriptor, so that a CloseHandle by mistake leaves the stream itself open.
class StandardHandles {
  public:
    HANDLE Get(int stream) {
        std::lock_guard lock(mutex_);
        HANDLE& handle = handles_[static_cast<std::size_t>(stream)];
        if (handle == nullptr || !Lookup<FileObject>(handle)) {
            handle = Make(stream);
        }
        return handle;
    }

  private:
    static HANDLE Make(int stream) {
        const int status = ::fcntl(stream, F_GETFL);
        if (status == -1) {
            return nullptr;  // the process has no such stream
        }
        UniqueFd fd(::fcntl(stream, F_DUPFD_CLOEXEC, 3));
        if (!fd) {
            FailWithErrno();
            return nullptr;
        }
        FileObject object;
        object.fd = std::make_shared<const UniqueFd>(std::move(fd));
        object.can_read = (status & O_ACCMODE) != O_WRONLY;
        object.can_write = (status & O_ACCMODE) != O_RDONLY;
        return AddObject(std::move(object));
    }

    std::mutex mutex_;
    std::array<HANDLE, 3> handles_{};
};

StandardHandles& TheStandardHandles() {
    static StandardHandles handles;
    return handles;
}

//-----------------------------------------------------------------------------
// [SECTION] Information about an open file
//-----------------------------------------------------------------------------

// fstat of the file behind a handle; false with the last error set.
bool StatOf(HANDLE file, struct stat& info) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return false;
    }
    if (::fstat(object->fd->get(), &info) != 0) {
        FailWithErrno();
        return false;
    }
    return true;
}

}  // namespace
}  // namespace velmark::kernel

using namespace velmark::kernel;

HANDLE WINAPI GetStdHandle(DWORD std_handle) {
    switch (std_handle) {
        case STD_INPUT_HANDLE:
            return TheStandardHandles().Get(STDIN_FILENO);
        case STD_OUTPUT_HANDLE:
            return TheStandardHandles().Get(STDOUT_FILENO);
        case STD_ERROR_HANDLE:
            return TheStandardHandles().Get(STDERR_FILENO);
        default:
            Fail(ERROR_INVALID_HANDLE);
            return INVALID_HANDLE_VALUE;
    }
}

DWORD WINAPI GetFileType(HANDLE file) {
    struct stat info {};
    if (!StatOf(file, info)) {
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode)) {
        return FILE_TYPE_DISK;
    }
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
        return FILE_TYPE_PIPE;
    }
    return S_ISCHR(info.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_UNKNOWN;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (information == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat info {};
    if (!StatOf(file, info)) {
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION out{};
    out.dwFileAttributes = AttributesOf(info);
    // POSIX keeps no creation time: the last change stands in for it.
    out.ftCreationTime = ToFileTime(info.st_ctim);
    out.ftLastAccessTime = ToFileTime(info.st_atim);
    out.ftLastWriteTime = ToFileTime(info.st_mtim);
    // The device number folded to 32 bits; with the 64-bit index it tells
    // files apart as the volume serial number and the file index do.
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    out.dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(size);
    out.nNumberOfLinks = static_cast<DWORD>(info.st_nlink);
    const auto index = static_cast<std::uint64_t>(info.st_ino);
    out.nFileIndexHigh = static_cast<DWORD>(index >> 32);
    out.nFileIndexLow = static_cast<DWORD>(index);
    *information = out;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WINAPI GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS information_class,
                                         LPVOID information, DWORD size) {
    if (information_class != FileBasicInfo) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (information == nullptr || size < sizeof(FILE_BASIC_INFO)) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    struct stat info {};
    if (!StatOf(file, info)) {
        return FALSE;
    }
    FILE_BASIC_INFO out{};
    out.CreationTime = ToLargeInteger(info.st_ctim);
    out.LastAccessTime = ToLargeInteger(info.st_atim);
    out.LastWriteTime = ToLargeInteger(info.st_mtim);
    out.ChangeTime = ToLargeInteger(info.st_ctim);
    out.FileAttributes = AttributesOf(info);
    std::memcpy(information, &out, sizeof out);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void WINAPI GetSystemTimeAsFileTime(FILETIME* now) {
    if (now == nullptr) {
        return;
    }
    timespec time{};
    ::clock_gettime(CLOCK_REALTIME, &time);
    *now = ToFileTime(time);
}

void velmark::testing::KeepFileTimesToWholeSeconds(bool whole_seconds) {
    kernel::g_whole_second_times = whole_seconds;
}
