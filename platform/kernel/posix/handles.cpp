// The handle table and CloseHandle.
#include <unistd.h>

#include <mutex>
#include <unordered_map>

#include "platform/kernel/posix/kernel_objects.h"

namespace velmark::kernel {
namespace {

// Keys come from a counter that only grows, so a closed handle's key is never given out again and
// a stale handle finds nothing.
class HandleTable {
  public:
    HANDLE Add(KernelObject object) {
        // The object is wrapped before the lock is taken, keeping the allocation out of the locked
        // part.
        auto owned = std::make_shared<KernelObject>(std::move(object));
        std::lock_guard lock(mutex_);
        // The counter steps before use, so the first key is 4 and the next 8, never 0.
        next_key_ += kKeyStep;
        objects_.emplace(next_key_, std::move(owned));
        return reinterpret_cast<HANDLE>(next_key_);
    }

    std::shared_ptr<KernelObject> Find(HANDLE handle) {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        // A copy of the pointer is returned, so the object outlives a concurrent Take until the
        // caller drops it.
        return found == objects_.end() ? nullptr : found->second;
    }

    // The object is destroyed outside the lock: closing a descriptor may take a while.
    std::shared_ptr<KernelObject> Take(HANDLE handle) {
        std::lock_guard lock(mutex_);
        auto found = objects_.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == objects_.end()) {
            return nullptr;
        }
        std::shared_ptr<KernelObject> taken = std::move(found->second);
        objects_.erase(found);
        return taken;
    }

  private:
    // Handle values of the platform are multiples of 4; 0 and all bits set are never produced.
    static constexpr std::uintptr_t kKeyStep = 4;

    std::mutex mutex_;
    std::uintptr_t next_key_ = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects_;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed by this temporary's destructor; the self check keeps a
        // self-move from closing the descriptor it keeps.
        UniqueFd old(fd_);
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

HANDLE AddObject(KernelObject object) {
    return Table().Add(std::move(object));
}

std::shared_ptr<KernelObject> FindObject(HANDLE handle) {
    return Table().Find(handle);
}

bool RemoveObject(HANDLE handle) {
    // A handle already closed is unknown here too, so a second close fails.
    if (!Table().Take(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

}  // namespace velmark::kernel

BOOL WINAPI CloseHandle(HANDLE handle) {
    return velmark::kernel::RemoveObject(handle);
}
