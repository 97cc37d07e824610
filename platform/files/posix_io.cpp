#include "platform/files/posix_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/files/kernel_objects.h"

namespace velmark::kernel {
namespace {

// One step of a transfer: what read/write or pread/pwrite returns.
template <class Step>
Transfer Repeat(std::size_t count, Step step) {
    Transfer done;
    while (done.bytes < count) {
        ssize_t moved = step(done.bytes, count - done.bytes);
        if (moved > 0) {
            done.bytes += static_cast<std::size_t>(moved);
        } else if (moved == 0) {
            break;  // end of file (reading); a write that takes nothing will take nothing more
        } else if (errno != EINTR) {
            done.error = errno;
            break;
        }
    }
    return done;
}

}  // namespace

Transfer ReadAll(int fd, void* buffer, std::size_t count, const off_t* offset) {
    char* bytes = static_cast<char*>(buffer);
    return Repeat(count, [&](std::size_t moved, std::size_t left) {
        return offset ? ::pread(fd, bytes + moved, left, *offset + static_cast<off_t>(moved))
                      : ::read(fd, bytes + moved, left);
    });
}

Transfer WriteAll(int fd, const void* data, std::size_t count, const off_t* offset) {
    const char* bytes = static_cast<const char*>(data);
    Transfer done = Repeat(count, [&](std::size_t moved, std::size_t left) {
        return offset ? ::pwrite(fd, bytes + moved, left, *offset + static_cast<off_t>(moved))
                      : ::write(fd, bytes + moved, left);
    });
    if (done.bytes < count && done.error == 0) {
        done.error = EIO;
    }
    return done;
}

std::string ContainingFolder(const char* path) {
    std::string name(path);
    while (name.size() > 1 && name.back() == '/') {
        name.pop_back();
    }
    std::string::size_type slash = name.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

bool SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd && ::fsync(fd.get()) == 0;
}

void IgnoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

}  // namespace velmark::kernel
