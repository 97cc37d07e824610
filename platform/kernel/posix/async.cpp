// Reads with completion routines, alertable waits and sleeps.
//
// A read issued by ReadFileEx is carried out before the call returns; what
// stays asynchronous is its completion routine, which the platform only runs
// on the issuing thread while that thread waits alertably. So the routine is
// queued on the thread's own queue (as an asynchronous procedure call) and
// run by the next alertable WaitForSingleObjectEx or SleepEx, which then
// returns WAIT_IO_COMPLETION. As no read is ever in flight when a thread
// waits, a file handle is always found signalled: the wait after the routine
// ran returns WAIT_OBJECT_0.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/kernel_objects.h"
#include "platform/kernel/posix/posix_io.h"

namespace velmark::kernel {
namespace {

struct Completion {
    LPOVERLAPPED_COMPLETION_ROUTINE routine;
    DWORD error;
    DWORD bytes;
    LPOVERLAPPED request;
};

thread_local std::deque<Completion> queued_completions;

// Runs every queued routine, also those queued by a routine meanwhile.
// Returns whether any ran.
bool RunQueuedCompletions() {
    bool ran = false;
    while (!queued_completions.empty()) {
        Completion next = queued_completions.front();
        queued_completions.pop_front();
        next.routine(next.error, next.bytes, next.request);
        ran = true;
    }
    return ran;
}

void SleepFor(DWORD ms) {
    if (ms == INFINITE) {
        for (;;) {
            ::pause();
        }
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace
}  // namespace velmark::kernel

using namespace velmark::kernel;

BOOL WINAPI ReadFileEx(HANDLE file, LPVOID buffer, DWORD count, LPOVERLAPPED overlapped,
                       LPOVERLAPPED_COMPLETION_ROUTINE completion) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    if (!object->can_read) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (!object->overlapped || overlapped == nullptr || completion == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const off_t offset = RequestOffset(*overlapped);
    const Transfer done = ReadAll(object->fd->get(), buffer, count, &offset);
    DWORD error = ERROR_SUCCESS;
    if (done.error != 0) {
        error = ErrorFromErrno(done.error);
    } else if (done.bytes == 0 && count > 0) {
        error = ERROR_HANDLE_EOF;
    }
    overlapped->Internal = error;
    overlapped->InternalHigh = done.bytes;
    queued_completions.push_back(
        Completion{completion, error, static_cast<DWORD>(done.bytes), overlapped});
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

DWORD WINAPI WaitForSingleObjectEx(HANDLE handle, DWORD /*timeout_ms*/, BOOL alertable) {
    // Only files are waitable here, and a file is always signalled (see above),
    // so the time-out never comes into play.
    if (!Lookup<FileObject>(handle)) {
        return WAIT_FAILED;
    }
    if (alertable && RunQueuedCompletions()) {
        return WAIT_IO_COMPLETION;
    }
    return WAIT_OBJECT_0;
}

DWORD WINAPI SleepEx(DWORD ms, BOOL alertable) {
    if (alertable && RunQueuedCompletions()) {
        return WAIT_IO_COMPLETION;
    }
    SleepFor(ms);
    return 0;
}

void WINAPI Sleep(DWORD ms) {
    SleepFor(ms);
}
