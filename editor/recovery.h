// A copy of unsaved work in the user's state folder, so that a crash, a
// kill or the end of a session loses nothing.
//
// Each running editor takes a slot: "recovery-N.vmr" beside
// "recovery-N.lock". It holds the lock file open without sharing for its
// whole run, so another editor tells a live slot from one left behind by
// a crash. The copy holds the document's bytes (with the values waiting in
// the form), the name of the file it belongs to and when it was written. It
// is written through the safe save, so a crash while writing it leaves the
// last copy whole, and removed after a successful save or a clean exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmark {

inline constexpr int kRecoverySlots = 8;

struct RecoveredWork {
    int slot = 0;
    std::string path;              // the document's file (UTF-8); empty for a new one
    std::int64_t written = 0;      // seconds since 1970
    std::vector<std::byte> image;  // a whole pattern file
};

// The copies left behind by editors that no longer run, newest first; a
// slot whose copy is damaged or of another size is skipped.
std::vector<RecoveredWork> FindLeftBehindWork();

// Removes the copy in `slot`, left behind by another editor.
void DiscardLeftBehindWork(int slot);

// Takes a slot for this editor, once: `wanted` when it is given and free,
// else the first with no live editor and no copy. False when there is no
// state folder or every slot is taken: the editor then runs without a
// recovery copy.
bool ClaimRecoverySlot(int wanted = 0);

// Writes the copy of this editor's slot anew (taking a slot first when it
// has none): the document's `image` and the `path` of its file. False when
// there is no slot or the write failed.
bool WriteRecoveryCopy(const std::string& path, std::span<const std::byte> image);

// Removes this editor's copy (its work has been saved); the slot stays taken.
void RemoveRecoveryCopy();

// A clean exit: the copy is removed and the slot let go.
void ReleaseRecoverySlot();

// What the user is asked at start: "Unsaved changes to boss.cpf from 14:32
// were recovered. Open them?", with the day when it was not today.
std::string RecoveryQuestion(const RecoveredWork& work);

namespace testing {
// The folder the slots live in instead of the user's state folder; empty:
// the state folder again. Lets go of this editor's slot as a crash would:
// its copy stays, left behind.
void UseRecoveryFolder(const std::string& folder);
}  // namespace testing

}  // namespace velmark
