/*
 * Records, through ptrace, the system calls a forked child makes that change files under one
 * folder or the folder itself. Run forks the child, which asks to be traced and stops itself; the
 * parent then resumes it one syscall stop at a time and reads each stop's syscall info. At each
 * entry stop, Tracer::Classify turns the call number and arguments into a Call, with paths read
 * from the child's /proc entries, and drops calls outside the folder. At the matching exit stop,
 * Run fills in the kernel's result. Classify must see every entry in order, because which closes
 * it records depends on earlier calls.
 */
#include "tests/kernel/call_trace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

namespace velmark::calltrace {
namespace {

namespace fs = std::filesystem;

// The child's memory, for the names its calls pass.
std::string ReadString(pid_t pid, std::uint64_t address) {
    // A tracer may read the traced child's memory through this file; if it cannot be opened, the
    // name comes back empty.
    const std::string memory = "/proc/" + std::to_string(pid) + "/mem";
    const int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    if (fd < 0) {
        return text;
    }
    char chunk[256];
    // Reads at most 256 bytes at a time. It stops at the first NUL, at a failed or empty read, or
    // once 65536 bytes are collected.
    for (off_t at = static_cast<off_t>(address); text.size() < 65536;) {
        // Never across a page: the next one may not be mapped.
        const std::size_t to_page_end = 4096 - static_cast<std::size_t>(at % 4096);
        // Example: for address 4000, the first read takes min(256, 96) = 96 bytes, and the next
        // read starts at 4096.
        const ssize_t got = ::pread(fd, chunk, std::min(sizeof chunk, to_page_end), at);
        if (got <= 0) {
            break;
        }
        // Only the bytes before the NUL are kept; a chunk without one is appended whole and the
        // loop goes on.
        const void* end = std::memchr(chunk, '\0', static_cast<std::size_t>(got));
        if (end != nullptr) {
            text.append(chunk, static_cast<const char*>(end) - chunk);
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    ::close(fd);
    return text;
}

// Uses the error_code overload, so a vanished process or closed descriptor yields an empty string
// instead of throwing.
std::string Link(const std::string& path) {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
}

// What a descriptor of the child stands for, by its path now.
std::string DescriptorPath(pid_t pid, long long fd) {
    // The link gives the descriptor's path at the moment of the call, so a file renamed since it
    // was opened reports its new name.
    return Link("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd));
}

// A name as the child passed it, made absolute the way the kernel would
// start from `dirfd`.
std::string NamePath(pid_t pid, long long dirfd, std::uint64_t address) {
    const std::string name = ReadString(pid, address);
    if (name.starts_with('/')) {
        // Lexical only: "/a/b/../c" becomes "/a/c", and links are not resolved, so the folder
        // given to Run must be spelled the same way.
        return fs::path(name).lexically_normal().string();
    }
    // If the base link cannot be read, base is empty and the result stays relative, which Ours
    // never matches against an absolute folder.
    const std::string base = static_cast<int>(dirfd) == AT_FDCWD
                                 ? Link("/proc/" + std::to_string(pid) + "/cwd")
                                 : DescriptorPath(pid, dirfd);
    return (fs::path(base) / name).lexically_normal().string();
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder; any failed stat gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The calls on a descriptor that change its file, and the argument that
// holds their length (-1: none we note).
struct DescriptorCall {
    std::uint64_t number;
    const char* name;
    // Index into the call's arguments: write(fd, buf, n) uses 2 and so records n. A negative index
    // makes Call::size -1.
    int size_argument;
};
// Each of these takes the descriptor as its first argument. Several calls share one name (pwrite64
// and writev become "write", fdatasync becomes "fsync"), so tables compare names regardless of
// variant.
constexpr DescriptorCall kDescriptorCalls[] = {
    {SYS_write, "write", 2},      {SYS_pwrite64, "write", 2},      {SYS_writev, "write", -1},
    {SYS_pwritev, "write", -1},   {SYS_pwritev2, "write", -1},     {SYS_fsync, "fsync", -1},
    {SYS_fdatasync, "fsync", -1}, {SYS_ftruncate, "ftruncate", 1}, {SYS_fallocate, "fallocate", 3},
    {SYS_fchmod, "fchmod", -1},   {SYS_fchown, "fchown", -1},      {SYS_fsetxattr, "fsetxattr", -1},
};

class Tracer {
  public:
    // The folder is matched by string comparison only, so it must be absolute and normalized like
    // the paths NamePath builds.
    Tracer(pid_t pid, std::string folder) : pid_(pid), folder_(std::move(folder)) {}

    // The call the child is about to make, when it is one of ours.
    std::optional<Call> Classify(std::uint64_t number, const std::uint64_t* args) {
        // The kernel passes arguments as unsigned words; the signed view restores negative
        // descriptors such as AT_FDCWD.
        const auto signed_arg = [&](int i) { return static_cast<long long>(args[i]); };
        std::optional<Call> call;
        long long fd = -1;
        const auto known = std::find_if(std::begin(kDescriptorCalls), std::end(kDescriptorCalls),
                                        [&](const auto& entry) { return entry.number == number; });
        if (known != std::end(kDescriptorCalls)) {
            fd = signed_arg(0);
            call.emplace().name = known->name;
            call->size = known->size_argument < 0 ? -1 : signed_arg(known->size_argument);
        } else if (number == SYS_close && touched_.count(signed_arg(0)) != 0) {
            fd = signed_arg(0);
            call.emplace().name = "close";
        } else {
            // Calls that name a file leave fd at -1, so no descriptor path overrides the one
            // ByName resolved.
            call = ByName(number, args);
        }
        if (!call) {
            return std::nullopt;
        }
        if (fd >= 0) {
            // Resolved at the entry stop, while the descriptor is still open, even for close.
            call->path = DescriptorPath(pid_, fd);
            // An fsync on a folder is reported apart, because DiskModel treats it as flushing that
            // folder's entries, not file data.
            if (call->name == "fsync" && IsFolder(call->path)) {
                call->name = "sync folder";
            }
        }
        // A rename is kept when either end lies in the folder, e.g. a file moved in from outside.
        if (!Ours(call->path) && !Ours(call->to)) {
            return std::nullopt;
        }
        // Only kept calls update touched_. A closed fd is erased so a later reuse of its number is
        // not taken as touched. Folder syncs never add their fd, so the folder's close is not
        // recorded.
        if (fd >= 0 && call->name != "sync folder") {
            if (call->name == "close") {
                touched_.erase(fd);
            } else {
                touched_.insert(fd);
            }
        }
        return call;
    }

  private:
    // The calls that name their files: creation, renames, removals.
    std::optional<Call> ByName(std::uint64_t number, const std::uint64_t* args) const {
        const auto signed_arg = [&](int i) { return static_cast<long long>(args[i]); };
        Call call;
        switch (number) {
            case SYS_open:
            case SYS_creat:
            case SYS_openat: {
                const bool at = number == SYS_openat;
                // creat always creates or truncates. open's flags are argument 1 and openat's are
                // argument 2, after its dirfd.
                const long long flags =
                    number == SYS_creat ? O_CREAT | O_TRUNC : signed_arg(at ? 2 : 1);
                // An open that neither creates nor truncates changes no file yet and is not
                // recorded.
                if ((flags & (O_CREAT | O_TRUNC)) == 0) {
                    return std::nullopt;
                }
                call.name = "create";
                call.path = NamePath(pid_, at ? signed_arg(0) : AT_FDCWD, args[at ? 1 : 0]);
                return call;
            }
            case SYS_rename:
                call.name = "rename";
                call.path = NamePath(pid_, AT_FDCWD, args[0]);
                call.to = NamePath(pid_, AT_FDCWD, args[1]);
                return call;
            case SYS_renameat:
            case SYS_renameat2:
                call.name = "rename";
                // renameat and renameat2 take (olddirfd, oldname, newdirfd, newname) in arguments
                // 0 to 3.
                call.path = NamePath(pid_, signed_arg(0), args[1]);
                call.to = NamePath(pid_, signed_arg(2), args[3]);
                return call;
            case SYS_unlink:
                call.name = "unlink";
                call.path = NamePath(pid_, AT_FDCWD, args[0]);
                return call;
            case SYS_unlinkat:
                call.name = "unlink";
                call.path = NamePath(pid_, signed_arg(0), args[1]);
                return call;
            default:
                return std::nullopt;
        }
    }

    bool Ours(const std::string& path) const {
        // The added "/" keeps a sibling out: with folder "/tmp/a", "/tmp/a/x" matches and
        // "/tmp/ab" does not.
        return path == folder_ || path.starts_with(folder_ + "/");
    }

    pid_t pid_;
    std::string folder_;
    std::set<long long> touched_;  // descriptors a recorded call changed a file through
};

int StatusOf(int wait_status) {
    if (WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    // A signal death reads as 128 plus the signal, as shells report it (SIGKILL gives 137).
    // Anything else gives -1.
    return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

}  // namespace

std::vector<std::string> Names(const std::vector<Call>& calls) {
    std::vector<std::string> names;
    for (const Call& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

Trace Run(const std::function<int()>& work, const std::string& folder, int stop_before) {
    Trace trace;
    // If fork fails, the Trace comes back with no calls, status -1 and killed false.
    const pid_t pid = ::fork();
    if (pid < 0) {
        return trace;
    }
    // The child stops itself before running work, so the parent can set options first. _exit skips
    // the atexit handlers of the forked copy.
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::_exit(work());
    }
    int status = 0;
    // A child that ended or failed to stop here is never traced; its status is still reported.
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        trace.status = StatusOf(status);
        return trace;
    }
    // TRACESYSGOOD marks syscall stops as SIGTRAP|0x80, apart from real SIGTRAPs. EXITKILL kills
    // the child if the tracer dies. TRACEEXEC makes an exec an event stop, so tracing goes on in
    // the new program.
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC) != 0) {
        // No tracing here (a sandbox that forbids ptrace): fail, never hang.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return trace;
    }
    Tracer tracer(pid, folder);
    constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t pending = kNone;  // the recorded call the child is in
    // The signal passed on at the next resume; it is reset right after, so each signal is
    // delivered once.
    int deliver = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
        deliver = 0;
        // If waiting fails, the loop ends and the calls recorded so far are returned.
        if (::waitpid(pid, &status, 0) != pid) {
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            trace.status = StatusOf(status);
            break;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // An exec's event stop is the tracer's; any other signal is the child's.
            const bool event = (status >> 16) != 0;
            deliver = event ? 0 : WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
            continue;
        }
        // An exit stop fills in the call recorded at the matching entry (rval is -errno on
        // failure). Exits of unrecorded calls find pending at kNone.
        if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            if (pending != kNone) {
                trace.calls[pending].result = info.exit.rval;
                pending = kNone;
            }
            continue;
        }
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) {
            continue;
        }
        // Classified at entry, so names are resolved before the call changes them, e.g. an
        // unlink's path still exists.
        std::optional<Call> call =
            tracer.Classify(info.entry.nr, reinterpret_cast<const std::uint64_t*>(info.entry.args));
        if (!call) {
            continue;
        }
        // stop_before counts recorded calls. With 2, two calls are recorded and the third is
        // killed at its entry stop, so the kernel never runs it. The default -1 never matches.
        if (static_cast<int>(trace.calls.size()) == stop_before) {
            ::kill(pid, SIGKILL);
            // Later stops are waited through until the child is gone, so it is reaped before the
            // caller looks at the folder; status stays -1.
            while (::waitpid(pid, &status, 0) == pid && !WIFEXITED(status) &&
                   !WIFSIGNALED(status)) {
            }
            trace.killed = true;
            return trace;
        }
        // Taken before the push, so it is the new call's index.
        pending = trace.calls.size();
        trace.calls.push_back(std::move(*call));
    }
    return trace;
}

}  // namespace velmark::calltrace
