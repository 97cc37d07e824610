// Writing a whole file so that a user's file is never lost, half written or
// silently changed in kind: the one routine behind the editor's save and
// cpftool's output files.
//
// What a write keeps of an existing file:
// - a symbolic link stays a link, and the file it points to gets the bytes;
//   the link is opened as itself, so the kernel's rules for links in shared
//   sticky folders decide whether it may be followed;
// - the permission bits, and the owner and group where the process may set
//   them;
// - every hard link: a file with several names is written in place, so all
//   names keep sharing the new content;
// - its extended attributes and its ACL: user attributes and the access ACL
//   always, others (security., trusted.) where the process may set them.
// A file without any write bit is read-only for every user, root included,
// and is refused.
// A path that leads through a link that another user planted in a shared
// sticky folder, anywhere along it, is refused.
//
// How the bytes get there: where a new file can be made beside the target,
// they go into it (a hidden name, ".NAME.vm~" and six random letters, cut
// to fit NAME_MAX), are flushed and then renamed over the target, so a
// failure leaves the old file as it was. A save killed before its rename
// leaves that file behind; the next save of the same target removes such
// files of our own that are older than the process. Where no new file can
// be made there (a folder the user may not write, several hard links), or
// the rename over the file is refused (another user's file in a shared
// sticky folder) or would lose its attributes, the file is written in
// place: room for the whole content is reserved on the disk before the
// first byte changes, then it is written and flushed, and any failure is
// reported.
//
// That is the POSIX implementation (platform/kernel/posix). On Windows
// (platform/kernel/windows) `path` is UTF-8, of up to the system's 32,767
// characters; the bytes always go into a new file beside the target, which
// is flushed and then put in the target's place in one rename with
// write-through, keeping the old file's attributes. A file with the
// read-only attribute is refused; a device or pipe is never replaced. Every
// failure leaves the old file as it was.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace velmark {

// The outcome of WriteFileSafely. On failure `posix_error` is the errno
// value (0 when there is none), `error` the platform's error number for the
// same (for FormatMessageA), and `reason` a plain English sentence of our
// own when one says it better than the error number (null otherwise).
struct SafeWriteResult {
    bool ok = true;
    int posix_error = 0;
    DWORD error = ERROR_SUCCESS;
    const char* reason = nullptr;
    // True when the failure came after the file was changed in place: the
    // old content may be partly overwritten. Never true for a rename.
    bool changed_in_place = false;
};

// What to do with a target that exists and is not a regular file.
enum class SpecialFiles {
    kRefuse,     // a pipe, device, socket or folder is refused (the editor)
    kWriteInto,  // a pipe or device gets the bytes written into it (/dev/stdout)
};

// Makes the file at `path` (a NUL-terminated name as the file system holds
// it) hold exactly `size` bytes of `data`, creating it when it is missing.
SafeWriteResult WriteFileSafely(const char* path, const void* data, std::size_t size,
                                SpecialFiles special = SpecialFiles::kRefuse);

namespace testing {
// From now on `record` receives the name of each call WriteFileSafely makes
// on the file it writes, just before the call, in order: "write",
// "fchown", "fchmod", "fsetxattr", "fsync", "close", "rename",
// "sync folder" by the rename route; "fallocate", "write", "ftruncate",
// "fsync", "close" in place. Null stops the recording.
void RecordSafeWriteSteps(void (*record)(const char* step));
}  // namespace testing

}  // namespace velmark
