// Read-only file mappings and their views over mmap.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/kernel_objects.h"

namespace velmark::kernel {
namespace {

// View offsets must be multiples of the platform's allocation granularity.
constexpr std::uint64_t kAllocationGranularity = 64 * 1024;

// One mapped view. It keeps the file's descriptor, so the file and its share
// claims stay while the view exists, even after both handles are closed.
class MappedView {
  public:
    MappedView(void* address, std::size_t length, std::shared_ptr<const UniqueFd> fd)
        : address_(address), length_(length), fd_(std::move(fd)) {}
    MappedView(MappedView&& other) noexcept
        : address_(std::exchange(other.address_, nullptr)),
          length_(other.length_),
          fd_(std::move(other.fd_)) {}
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    MappedView& operator=(MappedView&&) = delete;
    ~MappedView() {
        if (address_ != nullptr) {
            ::munmap(address_, length_);
        }
    }

  private:
    void* address_;
    std::size_t length_;
    std::shared_ptr<const UniqueFd> fd_;
};

class ViewTable {
  public:
    void Add(void* address, std::size_t length, std::shared_ptr<const UniqueFd> fd) {
        std::lock_guard lock(mutex_);
        views_.emplace(address, MappedView(address, length, std::move(fd)));
    }

    bool Remove(const void* address) {
        std::lock_guard lock(mutex_);
        return views_.erase(address) != 0;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<const void*, MappedView> views_;
};

ViewTable& Views() {
    static ViewTable views;
    return views;
}

std::uint64_t JoinSize(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

HANDLE FailMapping(DWORD error) {
    Fail(error);
    return nullptr;
}

}  // namespace
}  // namespace velmark::kernel

using namespace velmark::kernel;

HANDLE WINAPI CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES* /*security*/, DWORD protect,
                                 DWORD max_size_high, DWORD max_size_low, LPCSTR name) {
    // Named mappings and mappings of the paging file are of no use to the program.
    if (name != nullptr || file == INVALID_HANDLE_VALUE) {
        return FailMapping(ERROR_NOT_SUPPORTED);
    }
    if (protect != PAGE_READONLY) {
        return FailMapping(ERROR_INVALID_PARAMETER);
    }
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return nullptr;
    }
    if (!object->can_read) {
        return FailMapping(ERROR_ACCESS_DENIED);
    }
    struct stat info {};
    if (::fstat(object->fd->get(), &info) != 0) {
        FailWithErrno();
        return nullptr;
    }
    const auto file_size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t size = JoinSize(max_size_high, max_size_low);
    if (size == 0) {
        // The platform refuses to map an empty file as a whole.
        if (file_size == 0) {
            return FailMapping(ERROR_FILE_INVALID);
        }
        size = file_size;
    } else if (size > file_size) {
        // Only a writable mapping may grow its file.
        return FailMapping(ERROR_ACCESS_DENIED);
    }
    MappingObject mapping;
    mapping.fd = object->fd;
    mapping.size = size;
    HANDLE handle = AddObject(std::move(mapping));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low,
                            SIZE_T count) {
    ObjectRef<MappingObject> object = Lookup<MappingObject>(mapping);
    if (!object) {
        return nullptr;
    }
    if ((access & FILE_MAP_READ) == 0) {
        return FailMapping(ERROR_INVALID_PARAMETER);
    }
    if ((access & ~FILE_MAP_READ) != 0) {
        return FailMapping(ERROR_ACCESS_DENIED);  // a read-only mapping grants nothing else
    }
    const std::uint64_t offset = JoinSize(offset_high, offset_low);
    if (offset % kAllocationGranularity != 0) {
        return FailMapping(ERROR_MAPPED_ALIGNMENT);
    }
    if (offset >= object->size || count > object->size - offset) {
        return FailMapping(ERROR_ACCESS_DENIED);
    }
    const std::size_t length = count != 0 ? count : object->size - offset;
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, object->fd->get(),
                           static_cast<off_t>(offset));
    if (address == MAP_FAILED) {
        FailWithErrno();
        return nullptr;
    }
    Views().Add(address, length, object->fd);
    return address;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID view) {
    return Views().Remove(view) ? TRUE : Fail(ERROR_INVALID_ADDRESS);
}
