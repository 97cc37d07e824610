// Thin file operations: the platform's file calls in the layer's terms. A
// failed open yields null (never INVALID_HANDLE_VALUE); a read or a write
// yields the number of bytes it moved, which is all a caller learns of a
// failure. Sizes, counts and positions are unsigned 32-bit.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace velmark {

// What SetFilePosition and GetFileLength return on failure.
inline constexpr std::uint32_t kInvalidFilePosition = 0xFFFFFFFF;
inline constexpr std::uint32_t kInvalidFileLength = 0xFFFFFFFF;

// Origins of SetFilePosition (and of SeekStream).
inline constexpr std::uint32_t kSeekBegin = 0;
inline constexpr std::uint32_t kSeekCurrent = 1;
inline constexpr std::uint32_t kSeekEnd = 2;

// Opens an existing file for sequential reading; others may read it too but
// not write it meanwhile. Null on failure. Close with CloseFileHandle.
HANDLE OpenFileForRead(const char* name);

// As OpenFileForRead, for reads through ReadFileEx (FILE_FLAG_OVERLAPPED).
HANDLE OpenFileForAsyncRead(const char* name);

// Creates the file, or empties an existing one, for writing; others may write
// it too but not read it meanwhile. Null on failure, and then an existing
// file is left as it was. Close with CloseFileHandle.
HANDLE CreateFileForWrite(const char* name);

// A read-only mapping of the whole file. Null on failure (an empty file can't
// be mapped). Close with CloseFileHandle.
HANDLE CreateReadOnlyMapping(HANDLE file);

// A read-only view of the whole mapping; null on failure or for a null
// mapping. Release with UnmapViewOfFile, never with free.
void* MapWholeFile(HANDLE mapping);

// Bytes read at the file position: fewer than `count` at the end of the file
// or on failure.
std::uint32_t ReadFileBytes(HANDLE file, void* destination, std::uint32_t count);

// Bytes written at the file position: fewer than `count` when the disk is full
// or the write fails.
std::uint32_t WriteFileBytes(HANDLE file, const void* data, std::uint32_t count);

void CloseFileHandle(HANDLE handle);

// Moves the file position by a signed distance from an origin (kSeekBegin,
// kSeekCurrent, kSeekEnd). Returns the new position, or kInvalidFilePosition.
std::uint32_t SetFilePosition(HANDLE file, std::int32_t distance, std::uint32_t origin);

// The file's size, or kInvalidFileLength on failure. Files above 4 GiB are
// not supported.
std::uint32_t GetFileLength(HANDLE file);

// Cuts the file to nothing; false when it can't be.
bool EmptyFile(HANDLE file);

// The system's sentence for an error number, without its line end, or
// "Error N." when the system has none: what the editor and cpftool tell
// users when no reason of our own says more.
std::string SystemErrorText(DWORD error);

// Owns a handle of the platform's file calls (null or INVALID_HANDLE_VALUE:
// none) and closes it when it goes.
class UniqueFileHandle {
  public:
    UniqueFileHandle() = default;
    explicit UniqueFileHandle(HANDLE handle)
        : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    UniqueFileHandle(UniqueFileHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    UniqueFileHandle& operator=(UniqueFileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    UniqueFileHandle(const UniqueFileHandle&) = delete;
    UniqueFileHandle& operator=(const UniqueFileHandle&) = delete;
    ~UniqueFileHandle() { Close(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    // Closes the handle now; the owner then holds none.
    void Close() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace velmark
