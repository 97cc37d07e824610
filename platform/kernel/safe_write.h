// Writing a whole file so that a user's file is never lost, half written or
// silently changed in kind: the one routine behind the editor's save, its
// exchange files and recovery copies, and cpftool's output files. This
// comment is the contract; README and the manual pages tell users the same
// in fewer words.
//
// Which files are written:
// - a missing file is created; a folder on the way that is missing fails
//   with ERROR_PATH_NOT_FOUND and nothing is made;
// - a file without any write bit (POSIX) or with the read-only attribute
//   (Windows) is refused with kReadOnlyReason, for every user, root
//   included, and kept as it was;
// - a pipe, device, socket or folder is never replaced: refused with
//   kNotRegularFileReason, or, with SpecialFiles::kWriteInto, given the
//   bytes as it takes them (standard output given by name);
// - a file that another program holds open without sharing what the write
//   needs is refused with kInUseReason and kept as it was;
// - POSIX: a symbolic link stays a link and the file it leads to gets the
//   bytes; a link to nothing is refused (kDanglingLinkReason), and so is a
//   path through a link that another user planted in a shared sticky
//   folder, at any place along it (kPlantedLinkReason). FIXME: Windows
//   puts the new file in the link's place, and in place of the one name of
//   a file with several hard links (the other names keep the old bytes);
//   the editor's files are rarely either.
// - what the file had beside its bytes is kept: POSIX: the permission
//   bits, owner and group where the process may set them, every hard link,
//   the extended attributes and ACL (user attributes and the access ACL
//   always, security. and trusted. ones where the process may set them);
//   Windows: the attributes (hidden, archive...); its security becomes the
//   folder's, as for any new file there.
//
// How the bytes get there, and what a crash or a power cut leaves:
// - Beside and rename (always on Windows; on POSIX wherever a new file can
//   be made beside the target and may replace it): the bytes go into a new
//   hidden file in the same folder (POSIX ".NAME.vm~" and six random
//   letters, cut to fit NAME_MAX; Windows "NAME.xxxxxxxx.tmp"), which is
//   flushed to the disk and then renamed over the target, and the folder is
//   flushed after the rename. Whenever the process stops - a failure, a
//   kill, a power cut - the target is whole: the old file or the new one.
//   Once WriteFileSafely has returned success, a power cut leaves the new
//   one. A save killed before its rename leaves its new file behind; the
//   next save of the same target removes such files (by their names, of
//   our own on POSIX) that are older than its process. A failure the
//   routine lives through removes the file at once.
// - In place (POSIX only, where no new file can be made there - a folder
//   the user may not write, a file with several hard links - or the rename
//   over it is refused - another user's file in a shared sticky folder - or
//   would lose its attributes): room for the whole content is reserved
//   first without changing the file, so a full disk stops the write before
//   its first byte changes; then the bytes are written over the old ones,
//   the rest cut off and the file flushed. A failure after the first byte
//   changed is reported with `changed_in_place`; a kill between the write
//   and the cut, or a power cut between the write and the flush, may leave
//   the file part old and part new. Nothing else can keep the name, the
//   links and the attributes of such a file.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace velmark {

// The sentences a failed write gives users when one says more than the
// system's error text; both implementations use them.
inline constexpr const char* kNoFileNameReason = "No file name was given.";
inline constexpr const char* kReadOnlyReason = "The file is read-only.";
inline constexpr const char* kNotRegularFileReason = "It is not a regular file.";
inline constexpr const char* kInUseReason = "Another program has the file open.";
inline constexpr const char* kDanglingLinkReason =
    "It is a symbolic link to a file that does not exist.";
inline constexpr const char* kPlantedLinkReason =
    "The path leads through a symbolic link that another user made in a shared folder.";

// The outcome of WriteFileSafely. On failure `error` is the platform's
// error number (for FormatMessageA; POSIX errno values are translated) and
// `reason` one of the sentences above when one applies (null otherwise).
struct SafeWriteResult {
    bool ok = true;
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
// Seeds the random letters of the temporaries' names (POSIX), so that a
// test can know the first name a save will try. Zero: from the system again.
void SeedTemporaryNames(unsigned seed);
}  // namespace testing

}  // namespace velmark
