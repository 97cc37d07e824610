// FileStream: one file read or written directly, through a memory buffer, or
// (reading) through a read-only mapping of the whole file; direct reading
// streams may also read asynchronously.
//
// A stream is a heap object made by OpenStreamForRead or OpenStreamForWrite
// and released, with everything it holds, by CloseStream. Sizes, counts and
// positions are unsigned 32-bit.
//
// The program itself opens only direct, synchronous streams (fileio/whole_file);
// the memory, mapped, buffered and asynchronous modes are reached by no path
// of the program, only by the tests that keep them working.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/win32.h"

namespace velmark {

// `mode` of a reading stream.
inline constexpr std::int32_t kStreamDirect = 0;
inline constexpr std::int32_t kStreamMemory = 1;  // whole file loaded at open
inline constexpr std::int32_t kStreamMapped = 2;  // read-only view of the whole file
// `mode` of a writing stream: 0 direct, 1 or 2 buffered until CloseStream.
inline constexpr std::int32_t kStreamBuffered = 1;

// `direction`.
inline constexpr std::uint32_t kStreamReading = 0;
inline constexpr std::uint32_t kStreamWriting = 1;

// `async_state`, and the results of PollAsyncRead.
inline constexpr std::int32_t kAsyncIdle = 0;
inline constexpr std::int32_t kAsyncPending = 1;
inline constexpr std::int32_t kAsyncDone = 2;
inline constexpr std::int32_t kAsyncRefused = -1;     // the platform refused the read
inline constexpr std::int32_t kAsyncWaitFailed = -1;  // PollAsyncRead only: the wait failed

// Capacity of a buffered writing stream's buffer when it opens.
inline constexpr std::uint32_t kInitialWriteCapacity = 1024;

struct FileStream {
    std::int32_t mode;
    std::uint32_t direction;
    HANDLE file;     // null in a memory-mode reading stream (closed once loaded)
    HANDLE mapping;  // mapped reading streams only
    // Memory reading and buffered writing: a heap block owned by the stream.
    // Mapped reading: the view. Direct: null.
    void* buffer;
    // Memory or mapped reading: offset of the next byte in `buffer`.
    // Buffered writing: bytes buffered so far.
    std::uint32_t position;
    // Reading: the file's size (bytes loaded, in memory mode).
    // Writing: the capacity of `buffer` (0 when direct).
    std::uint32_t size;
    std::uint32_t overlapped;  // nonzero: opened for asynchronous reads
    std::int32_t async_state;
    OVERLAPPED request;  // of the current asynchronous read
};
// Streams come zero-filled from calloc and go back with free.
static_assert(std::is_trivial_v<FileStream> && std::is_standard_layout_v<FileStream>);

// Opens `name` for reading in `mode` (kStreamDirect, kStreamMemory,
// kStreamMapped; any other mode reads directly and is stored as
// kStreamDirect). `overlapped` nonzero makes a direct stream read
// asynchronously. Null on any failure, with nothing left open or allocated;
// an empty file can't be opened in memory or mapped mode.
FileStream* OpenStreamForRead(const char* name, std::int32_t mode, std::uint32_t overlapped = 0);

// Creates `name` (emptying an existing file) for writing: mode 1 or 2
// buffers everything until CloseStream, any other mode writes directly and is
// stored as kStreamDirect. Null on failure; the file may then have been
// created or emptied already.
FileStream* OpenStreamForWrite(const char* name, std::int32_t mode);

// Writes out a buffered stream's content in one write and releases everything
// the stream holds. Null does nothing. Returns false when buffered content did
// not fully reach the file.
bool CloseStream(FileStream* stream);

// Moves a reading stream. Memory and mapped streams: origin kSeekBegin sets
// the position, kSeekCurrent adds the offset modulo 2^32 (so a two's
// complement offset moves back), kSeekEnd leaves it; a position at or beyond
// the size becomes size - 1. Returns the offset, or the clamped position when
// it had to clamp. Direct streams: the new file position from SetFilePosition
// with the offset as a signed distance. 0 for a null or writing stream.
std::uint32_t SeekStream(FileStream* stream, std::uint32_t offset, std::uint32_t origin);

// Reads up to `count` bytes; returns the number delivered (0 for a null or
// writing stream). Memory and mapped streams stop at the end of their data.
std::uint32_t ReadStream(FileStream* stream, void* destination, std::uint32_t count);

// Writes `count` bytes; returns the number taken (0 for a null or reading
// stream). A buffered stream grows its buffer to twice what it needs when
// full; if it can't, it takes nothing, returns 0 and keeps what it holds.
std::uint32_t WriteStream(FileStream* stream, const void* data, std::uint32_t count);

// Issues an asynchronous read of `count` bytes at the stream's file position;
// the platform completes it during a later alertable wait (PollAsyncRead).
// False, with `async_state` kAsyncRefused, when the platform refuses it.
bool StartAsyncRead(FileStream* stream, void* destination, std::uint32_t count);

// Looks once, without waiting, whether the stream's asynchronous read is done.
// Returns kAsyncDone, kAsyncPending, or kAsyncWaitFailed (also for a null
// stream); a stream not opened for asynchronous reads is always done.
std::int32_t PollAsyncRead(FileStream* stream);

// The completion routine of every asynchronous read. Completion is observed
// through the file's signalled state, so it does nothing.
void AsyncReadCompleted(DWORD error, DWORD bytes, LPOVERLAPPED request);

struct StreamCloser {
    void operator()(FileStream* stream) const { CloseStream(stream); }
};
using UniqueStream = std::unique_ptr<FileStream, StreamCloser>;

}  // namespace velmark
