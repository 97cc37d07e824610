#include "fileio/file_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fileio/file_ops.h"
#include "fileio/whole_file.h"

namespace velmark {
namespace {

UniqueStream NewStream() {
    return UniqueStream(static_cast<FileStream*>(std::calloc(1, sizeof(FileStream))));
}

bool ReadsFromMemory(const FileStream& stream) {
    return stream.direction == kStreamReading &&
           (stream.mode == kStreamMemory || stream.mode == kStreamMapped);
}

bool HoldsView(const FileStream& stream) {
    return stream.direction == kStreamReading && stream.mode == kStreamMapped;
}

bool BuffersWrites(const FileStream& stream) {
    return stream.direction == kStreamWriting && stream.mode != kStreamDirect;
}

std::uint8_t* Bytes(const FileStream& stream) {
    return static_cast<std::uint8_t*>(stream.buffer);
}

// Grows a buffered stream to twice `needed` bytes (or as close as 32 bits
// allow). On failure the stream keeps its old buffer and content.
bool GrowBuffer(FileStream& stream, std::uint64_t needed) {
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    if (needed > kLargest) {
        return false;
    }
    const auto capacity = static_cast<std::uint32_t>(std::min(2 * needed, kLargest));
    void* grown = std::realloc(stream.buffer, capacity);
    if (grown == nullptr) {
        return false;
    }
    stream.buffer = grown;
    stream.size = capacity;
    return true;
}

FileStream* OpenMemoryStream(UniqueStream stream, const char* name) {
    std::uint32_t loaded = 0;
    stream->buffer = ReadFileRange(name, 0, 0, &loaded);
    if (stream->buffer == nullptr) {
        return nullptr;
    }
    stream->size = loaded;
    return stream.release();
}

FileStream* OpenMappedStream(UniqueStream stream, const char* name) {
    stream->file = OpenFileForRead(name);
    if (stream->file == nullptr) {
        return nullptr;
    }
    stream->size = GetFileLength(stream->file);
    stream->mapping = CreateReadOnlyMapping(stream->file);
    stream->buffer = MapWholeFile(stream->mapping);
    if (stream->buffer == nullptr) {
        return nullptr;  // the guard closes the mapping and the file
    }
    return stream.release();
}

FileStream* OpenDirectStream(UniqueStream stream, const char* name) {
    stream->mode = kStreamDirect;
    stream->file = stream->overlapped ? OpenFileForAsyncRead(name) : OpenFileForRead(name);
    if (stream->file == nullptr) {
        return nullptr;
    }
    stream->size = GetFileLength(stream->file);
    return stream.release();
}

std::uint32_t ReadFromMemory(FileStream& stream, void* destination, std::uint32_t count) {
    // Clamped always, also when nothing was loaded (size 0): there is nothing
    // behind the buffer's data to deliver.
    const std::uint32_t remaining =
        stream.position < stream.size ? stream.size - stream.position : 0;
    const std::uint32_t n = std::min(count, remaining);
    if (n != 0) {
        std::memcpy(destination, Bytes(stream) + stream.position, n);
    }
    stream.position += n;
    return n;
}

// Reads through the platform's asynchronous read and polls it to the end.
// Returns the bytes the read delivered and moves the file position past them,
// so that the next read goes on where this one stopped.
std::uint32_t ReadAsynchronously(FileStream& stream, void* destination, std::uint32_t count) {
    if (!StartAsyncRead(&stream, destination, count)) {
        return 0;
    }
    for (;;) {
        const std::int32_t state = PollAsyncRead(&stream);
        if (state == kAsyncDone) {
            break;
        }
        if (state == kAsyncWaitFailed) {
            return 0;  // the outcome of the read can't be known
        }
    }
    const auto delivered = static_cast<std::uint32_t>(stream.request.InternalHigh);
    if (delivered != 0) {
        SeekStream(&stream, delivered, kSeekCurrent);
    }
    return delivered;
}

std::uint32_t SeekInMemory(FileStream& stream, std::uint32_t offset, std::uint32_t origin) {
    if (origin == kSeekBegin) {
        stream.position = offset;
    } else if (origin == kSeekCurrent) {
        stream.position += offset;
    }
    if (stream.size != 0 && stream.position >= stream.size) {
        stream.position = stream.size - 1;
        return stream.position;
    }
    return offset;
}

}  // namespace

FileStream* OpenStreamForRead(const char* name, std::int32_t mode, std::uint32_t overlapped) {
    UniqueStream stream = NewStream();
    if (!stream) {
        return nullptr;
    }
    stream->mode = mode;
    stream->direction = kStreamReading;
    stream->position = 0;
    stream->overlapped = overlapped;
    switch (mode) {
        case kStreamMemory:
            return OpenMemoryStream(std::move(stream), name);
        case kStreamMapped:
            return OpenMappedStream(std::move(stream), name);
        default:
            return OpenDirectStream(std::move(stream), name);
    }
}

FileStream* OpenStreamForWrite(const char* name, std::int32_t mode) {
    UniqueStream stream = NewStream();
    if (!stream) {
        return nullptr;
    }
    stream->file = CreateFileForWrite(name);
    if (stream->file == nullptr) {
        return nullptr;
    }
    stream->size = 0;
    stream->position = 0;
    stream->direction = kStreamWriting;
    stream->mode = mode;
    if (mode < 1 || mode > 2) {
        stream->mode = kStreamDirect;
        return stream.release();
    }
    stream->buffer = std::malloc(kInitialWriteCapacity);
    if (stream->buffer == nullptr) {
        return nullptr;  // the guard closes the file, which stays created and empty
    }
    stream->size = kInitialWriteCapacity;
    return stream.release();
}

bool CloseStream(FileStream* stream) {
    if (stream == nullptr) {
        return true;
    }
    bool complete = true;
    if (stream->direction == kStreamWriting && stream->position > 0) {
        complete =
            WriteFileBytes(stream->file, stream->buffer, stream->position) == stream->position;
    }
    if (HoldsView(*stream)) {
        if (stream->buffer != nullptr) {
            UnmapViewOfFile(stream->buffer);
        }
    } else {
        std::free(stream->buffer);
    }
    if (stream->mapping != nullptr) {
        CloseFileHandle(stream->mapping);
    }
    if (stream->file != nullptr) {
        CloseFileHandle(stream->file);
    }
    std::free(stream);
    return complete;
}

std::uint32_t SeekStream(FileStream* stream, std::uint32_t offset, std::uint32_t origin) {
    if (stream == nullptr || stream->direction != kStreamReading) {
        return 0;
    }
    if (ReadsFromMemory(*stream)) {
        return SeekInMemory(*stream, offset, origin);
    }
    return SetFilePosition(stream->file, static_cast<std::int32_t>(offset), origin);
}

std::uint32_t ReadStream(FileStream* stream, void* destination, std::uint32_t count) {
    if (stream == nullptr || stream->direction != kStreamReading) {
        return 0;
    }
    if (ReadsFromMemory(*stream)) {
        return ReadFromMemory(*stream, destination, count);
    }
    if (stream->overlapped) {
        return ReadAsynchronously(*stream, destination, count);
    }
    return ReadFileBytes(stream->file, destination, count);
}

std::uint32_t WriteStream(FileStream* stream, const void* data, std::uint32_t count) {
    if (stream == nullptr || stream->direction != kStreamWriting) {
        return 0;
    }
    if (!BuffersWrites(*stream)) {
        return WriteFileBytes(stream->file, data, count);
    }
    const std::uint64_t needed = std::uint64_t{stream->position} + count;
    if (needed > stream->size && !GrowBuffer(*stream, needed)) {
        return 0;
    }
    if (count != 0) {
        std::memcpy(Bytes(*stream) + stream->position, data, count);
    }
    stream->position += count;
    return count;
}

bool StartAsyncRead(FileStream* stream, void* destination, std::uint32_t count) {
    if (stream == nullptr) {
        return false;
    }
    stream->async_state = kAsyncPending;
    stream->request = OVERLAPPED{};
    // The request names its own offset; start where the stream stands.
    const std::uint32_t here = SetFilePosition(stream->file, 0, kSeekCurrent);
    if (here != kInvalidFilePosition) {
        stream->request.Offset = here;
    }
    if (!ReadFileEx(stream->file, destination, count, &stream->request, AsyncReadCompleted)) {
        stream->async_state = kAsyncRefused;
        return false;
    }
    return true;
}

std::int32_t PollAsyncRead(FileStream* stream) {
    if (stream == nullptr) {
        return kAsyncWaitFailed;
    }
    if (!stream->overlapped) {
        return kAsyncDone;
    }
    if (stream->async_state == kAsyncPending) {
        switch (WaitForSingleObjectEx(stream->file, 0, TRUE)) {
            case WAIT_OBJECT_0:
                stream->async_state = kAsyncDone;
                break;
            case WAIT_FAILED:
                return kAsyncWaitFailed;
            default:  // WAIT_IO_COMPLETION: the routine ran; the next poll sees the file
                break;
        }
    }
    return stream->async_state;
}

void AsyncReadCompleted(DWORD /*error*/, DWORD /*bytes*/, LPOVERLAPPED /*request*/) {}

}  // namespace velmark
