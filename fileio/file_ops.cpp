#include "fileio/file_ops.h"

namespace velmark {
namespace {

// Only regular files: a read from a named pipe or a device may never end.
// Null, with ERROR_ACCESS_DENIED, for anything else.
HANDLE OnlyDiskFile(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return handle;
}

}  // namespace

HANDLE OpenFileForRead(const char* name) {
    return OnlyDiskFile(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr));
}

HANDLE OpenFileForAsyncRead(const char* name) {
    return OnlyDiskFile(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

HANDLE CreateFileForWrite(const char* name) {
    return OnlyDiskFile(CreateFileA(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

HANDLE CreateReadOnlyMapping(HANDLE file) {
    return CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
}

void* MapWholeFile(HANDLE mapping) {
    if (mapping == nullptr) {
        return nullptr;
    }
    return MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
}

// A failed call may still have moved bytes; the count says how many.
std::uint32_t ReadFileBytes(HANDLE file, void* destination, std::uint32_t count) {
    DWORD read = 0;
    ReadFile(file, destination, count, &read, nullptr);
    return read;
}

std::uint32_t WriteFileBytes(HANDLE file, const void* data, std::uint32_t count) {
    DWORD written = 0;
    WriteFile(file, data, count, &written, nullptr);
    return written;
}

void CloseFileHandle(HANDLE handle) {
    CloseHandle(handle);
}

std::uint32_t SetFilePosition(HANDLE file, std::int32_t distance, std::uint32_t origin) {
    return SetFilePointer(file, distance, nullptr, origin);
}

std::uint32_t GetFileLength(HANDLE file) {
    return GetFileSize(file, nullptr);
}

std::string SystemErrorText(DWORD error) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "Error " + std::to_string(error) + "." : message;
}

bool EmptyFile(HANDLE file) {
    return SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file) != 0;
}

}  // namespace velmark
