#include "fileio/whole_file.h"

#include <algorithm>
#include <cstdlib>

#include "fileio/file_ops.h"
#include "fileio/file_stream.h"
#include "fileio/heap.h"

namespace velmark {

char* ReadFileRange(const char* name, std::uint32_t start, std::uint32_t count,
                    std::uint32_t* bytes_read) {
    UniqueStream stream(OpenStreamForRead(name, kStreamDirect));
    if (!stream) {
        return nullptr;
    }
    const std::uint32_t file_size = stream->size;
    if (start >= file_size) {
        return nullptr;
    }
    const std::uint32_t n = std::min(count == 0 ? file_size : count, file_size - start);
    HeapPtr<char> block(static_cast<char*>(std::malloc(std::size_t{n} + 2)));
    if (!block) {
        return nullptr;
    }
    block.get()[n] = '\0';
    // A seek that fails would leave the read at the start of the file.
    if (start != 0 && SeekStream(stream.get(), start, kSeekBegin) != start) {
        return nullptr;
    }
    const std::uint32_t read = ReadStream(stream.get(), block.get(), n);
    if (bytes_read != nullptr) {
        *bytes_read = read;
    }
    return block.release();
}

bool WriteWholeFile(const void* data, const char* name, std::uint32_t length) {
    UniqueStream stream(OpenStreamForWrite(name, kStreamDirect));
    if (!stream) {
        return false;
    }
    if (WriteStream(stream.get(), data, length) != length) {
        // Part of a record would paste as part of one copy over another; an
        // empty file pastes as nothing. Emptied before the file is let go,
        // so nobody reads the part.
        EmptyFile(stream->file);
        return false;
    }
    return true;
}

bool ReadWholeFile(void* destination, std::uint32_t capacity, const char* name) {
    UniqueStream stream(OpenStreamForRead(name, kStreamDirect));
    if (!stream) {
        return false;
    }
    ReadStream(stream.get(), destination, std::min(stream->size, capacity));
    return true;
}

}  // namespace velmark
