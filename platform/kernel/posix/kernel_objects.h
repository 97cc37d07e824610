// Kernel objects behind the opaque HANDLE values of the file calls, and the
// process-wide table that owns them. Internal to platform/kernel/posix.
//
// A HANDLE is a key into the table, never a pointer: a stale or forged value
// finds nothing and the call fails with ERROR_INVALID_HANDLE instead of
// touching freed memory. Keys are multiples of 4 that are never reused, so
// they can be neither null nor INVALID_HANDLE_VALUE.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <variant>

#include "platform/win32.h"

namespace velmark::kernel {

// Owns one POSIX descriptor. Closing the last descriptor of an open file
// description also drops the share locks held on it.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

// An open file. The descriptor is shared with the mappings made from it, so
// that a mapping keeps the file (and its share locks) after CloseHandle of
// the file, as the platform does.
struct FileObject {
    std::shared_ptr<const UniqueFd> fd;
    bool can_read = false;
    bool can_write = false;
    bool overlapped = false;  // FILE_FLAG_OVERLAPPED: reads need an OVERLAPPED record
};

struct MappingObject {
    std::shared_ptr<const UniqueFd> fd;
    std::uint64_t size = 0;  // bytes a view may cover
};

using KernelObject = std::variant<FileObject, MappingObject>;

// Takes ownership of the object; returns its new handle.
HANDLE AddObject(KernelObject object);

// Removes the object; false (with ERROR_INVALID_HANDLE) for an unknown handle.
// A call still using the object keeps it alive until it returns.
bool RemoveObject(HANDLE handle);

// A counted reference to an object of type T found in the table. Empty when
// the handle is unknown or names another kind of object; the look-up has
// then set ERROR_INVALID_HANDLE.
template <class T>
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(std::shared_ptr<KernelObject> owner, T* object)
        : owner_(std::move(owner)), object_(object) {}
    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }

  private:
    std::shared_ptr<KernelObject> owner_;
    T* object_ = nullptr;
};

std::shared_ptr<KernelObject> FindObject(HANDLE handle);

template <class T>
ObjectRef<T> Lookup(HANDLE handle) {
    std::shared_ptr<KernelObject> owner = FindObject(handle);
    T* object = owner ? std::get_if<T>(owner.get()) : nullptr;
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return {};
    }
    return {std::move(owner), object};
}

// The file offset a request record names.
inline off_t RequestOffset(const OVERLAPPED& request) {
    return static_cast<off_t>((static_cast<std::uint64_t>(request.OffsetHigh) << 32) |
                              request.Offset);
}

}  // namespace velmark::kernel
