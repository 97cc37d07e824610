// Whole-file operations over FileStream: read a range of a file into a new
// heap block, write one buffer as a whole new file, read a whole file into a
// caller's buffer. Note the argument orders: buffer before name.
#pragma once

#include <cstdint>

namespace velmark {

// Reads `count` bytes from `start` (count 0: up to the end of the file) into
// a new block of the bytes to read + 2, with a NUL after them. Stores the
// bytes actually read in `*bytes_read` when given. Null, with nothing
// allocated and `*bytes_read` untouched, when the file can't be opened or
// there is nothing to read (an empty file, a start at or beyond the end).
// The caller owns the block and frees it with std::free (see HeapPtr).
char* ReadFileRange(const char* name, std::uint32_t start, std::uint32_t count,
                    std::uint32_t* bytes_read = nullptr);

// Creates `name` (emptying an existing file) and writes `length` bytes in one
// write. False when the file can't be created, or when the write falls short
// (a full disk): the file is then left empty, never holding part of `data`.
bool WriteWholeFile(const void* data, const char* name, std::uint32_t length);

// Reads the file `name` into `destination`, at most `capacity` bytes: a
// longer file's excess is ignored, a shorter file replaces only the leading
// bytes. False, with the destination untouched, when the file can't be
// opened; a read that falls short still returns true.
bool ReadWholeFile(void* destination, std::uint32_t capacity, const char* name);

}  // namespace velmark
