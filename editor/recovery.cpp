/*
 * Keeps a copy of this editor's unsaved work in a slot file and finds copies that other editors
 * left behind, all in a folder that ProgramStateFolder supplies on first use. An editor owns a
 * slot while it holds that slot's lock file open without sharing. The process-wide Slots record
 * holds the slot number and the lock handle. WriteRecoveryCopy claims a slot itself before
 * writing. FindLeftBehindWork and DiscardLeftBehindWork open other slots' locks only briefly, and
 * treat a lock that opens as one with no running editor.
 */
#include "editor/recovery.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "document/pattern_file.h"
#include "fileio/heap.h"
#include "fileio/whole_file.h"
#include "platform/kernel/safe_write.h"
#include "platform/kernel/state_folder.h"
#include "platform/win32.h"

namespace velmark {
namespace {

// The copy's layout: the mark, the time written (int64), the length of the
// path (uint32), the path, the image; all integers little-endian.
constexpr std::array<char, 8> kMark = {'V', 'M', 'R', 'E', 'C', 'O', 'V', '1'};
// The header is 20 bytes: the 8-byte mark, the 8-byte time and the 4-byte path length; the path
// starts right after it.
constexpr std::size_t kHeaderSize = kMark.size() + 8 + 4;

// Once a slot is claimed, mine is between 1 and kRecoverySlots and lock is its open handle; the
// code sets and clears the two together.
struct Slots {
    std::string folder;  // empty: the state folder
    // Records that the folder was asked for, so an empty answer (no state folder) is kept instead
    // of being asked again.
    bool folder_known = false;
    int mine = 0;  // 0: none
    HANDLE lock = INVALID_HANDLE_VALUE;
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}

const std::string& Folder() {
    Slots& slots = TheSlots();
    if (!slots.folder_known) {
        slots.folder = ProgramStateFolder();
        slots.folder_known = true;
    }
    return slots.folder;
}

// For slot 3 and ".vmr" this gives the folder, kPathSeparator, then "recovery-3.vmr".
std::string SlotFile(int slot, const char* extension) {
    return Folder() + kPathSeparator + "recovery-" + std::to_string(slot) + extension;
}

// The slot's lock, held without sharing: INVALID_HANDLE_VALUE while
// another editor holds it.
HANDLE TakeLock(int slot) {
    // Sharing mode 0 makes the open fail while any other handle to the file exists. OPEN_ALWAYS
    // creates a missing file, so a slot never used before counts as free.
    return CreateFileA(SlotFile(slot, ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

template <typename T>
T ReadLittle(const std::byte* at) {
    // Byte i fills bits 8*i upward, so the bytes 01 02 00 00 read as a uint32 give 513.
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<T>(static_cast<T>(at[i]) << (8 * i));
    }
    return value;
}

template <typename T>
void AppendLittle(std::vector<std::byte>& out, T value) {
    // Widening to uint64 first lets a negative int64 shift as its two's-complement bits; the
    // lowest byte goes first.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(
            static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

// The copy in `slot`, or false when it is missing, damaged or of another size.
bool ReadCopy(int slot, RecoveredWork& work) {
    std::uint32_t size = 0;
    const HeapPtr<char> bytes(ReadFileRange(SlotFile(slot, ".vmr").c_str(), 0, 0, &size));
    // A file that could not be read, or one shorter than the header, is not a copy.
    if (!bytes || size < kHeaderSize) {
        return false;
    }
    const auto* at = reinterpret_cast<const std::byte*>(bytes.get());
    if (std::memcmp(at, kMark.data(), kMark.size()) != 0) {
        return false;
    }
    const auto written = ReadLittle<std::int64_t>(at + kMark.size());
    const auto path_size = ReadLittle<std::uint32_t>(at + kMark.size() + 8);
    // The length must match exactly: 20 header bytes, path_size path bytes and kPatternFileSize
    // image bytes. A truncated copy, or one holding an image of another size, is refused.
    if (size != kHeaderSize + std::size_t{path_size} + kPatternFileSize) {
        return false;
    }
    const std::byte* path = at + kHeaderSize;
    work.slot = slot;
    work.written = written;
    work.path.assign(reinterpret_cast<const char*>(path), path_size);
    work.image.assign(path + path_size, path + path_size + kPatternFileSize);
    return true;
}

void RemoveCopy(int slot) {
    DeleteFileA(SlotFile(slot, ".vmr").c_str());
}

}  // namespace

std::vector<RecoveredWork> FindLeftBehindWork() {
    std::vector<RecoveredWork> found;
    if (Folder().empty()) {
        return found;
    }
    for (int slot = 1; slot <= kRecoverySlots; ++slot) {
        // This editor's own slot is skipped, and so is any slot without a copy.
        if (slot == TheSlots().mine || !Exists(SlotFile(slot, ".vmr"))) {
            continue;
        }
        const HANDLE lock = TakeLock(slot);
        if (lock == INVALID_HANDLE_VALUE) {
            continue;  // its editor still runs
        }
        // The lock is only a test of whether an editor still runs, so it is closed before the copy
        // is read.
        CloseHandle(lock);
        RecoveredWork work;
        if (ReadCopy(slot, work)) {
            found.push_back(std::move(work));
        }
    }
    // Sorting on written, descending, puts the newest copy first; copies from the same second keep
    // slot order.
    std::stable_sort(
        found.begin(), found.end(),
        [](const RecoveredWork& a, const RecoveredWork& b) { return a.written > b.written; });
    return found;
}

void DiscardLeftBehindWork(int slot) {
    // The copy is removed only when the lock can be taken, and the lock is held across the delete.
    const HANDLE lock = TakeLock(slot);
    if (lock == INVALID_HANDLE_VALUE) {
        return;
    }
    RemoveCopy(slot);
    CloseHandle(lock);
}

bool ClaimRecoverySlot(int wanted) {
    Slots& slots = TheSlots();
    // A slot already claimed is kept, whatever wanted asks for.
    if (slots.mine != 0) {
        return true;
    }
    if (Folder().empty()) {
        return false;
    }
    for (int slot = wanted != 0 ? wanted : 1; slot <= kRecoverySlots; ++slot) {
        // Other slots that hold a copy are skipped, but the wanted slot is tried even when its
        // copy exists.
        if (slot != wanted && Exists(SlotFile(slot, ".vmr"))) {
            continue;  // left behind, for a later start to offer
        }
        const HANDLE lock = TakeLock(slot);
        if (lock != INVALID_HANDLE_VALUE) {
            slots.mine = slot;
            slots.lock = lock;
            return true;
        }
        if (slot == wanted) {
            wanted = 0;
            // Example: wanted is 3 and another editor holds slot 3. The open fails, wanted becomes
            // 0 and slot becomes 0, so the increment restarts the search at 1.
            slot = 0;  // taken: look from the first
        }
    }
    return false;
}

bool WriteRecoveryCopy(const std::string& path, std::span<const std::byte> image) {
    if (!ClaimRecoverySlot()) {
        return false;
    }
    const int slot = TheSlots().mine;
    std::vector<std::byte> copy;
    copy.reserve(kHeaderSize + path.size() + image.size());
    for (const char c : kMark) {
        copy.push_back(static_cast<std::byte>(c));
    }
    // Seconds from std::time; RecoveryQuestion reads them back as a std::time_t.
    AppendLittle<std::int64_t>(copy, static_cast<std::int64_t>(std::time(nullptr)));
    AppendLittle<std::uint32_t>(copy, static_cast<std::uint32_t>(path.size()));
    for (const char c : path) {
        copy.push_back(static_cast<std::byte>(c));
    }
    copy.insert(copy.end(), image.begin(), image.end());
    // The whole copy goes to the slot's file in one WriteFileSafely call.
    return WriteFileSafely(SlotFile(slot, ".vmr").c_str(), copy.data(), copy.size()).ok;
}

void RemoveRecoveryCopy() {
    if (TheSlots().mine != 0) {
        RemoveCopy(TheSlots().mine);
    }
}

void ReleaseRecoverySlot() {
    Slots& slots = TheSlots();
    if (slots.mine == 0) {
        return;
    }
    // The copy is removed before the lock closes, so no other editor can see this slot free while
    // it still holds a copy.
    RemoveCopy(slots.mine);
    // The lock file stays: another editor may be opening it this moment.
    CloseHandle(slots.lock);
    slots.mine = 0;
    slots.lock = INVALID_HANDLE_VALUE;
}

std::string RecoveryQuestion(const RecoveredWork& work) {
    std::string name = "a new pattern file";
    if (!work.path.empty()) {
        // The text after the last slash or backslash: C:\work\boss.cpf gives boss.cpf. A path with
        // neither is used whole.
        const std::size_t slash = work.path.find_last_of("/\\");
        name = work.path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    const std::time_t written = static_cast<std::time_t>(work.written);
    const std::time_t now = std::time(nullptr);
    // std::localtime returns shared storage, so its result is copied before the second call
    // overwrites it.
    std::tm when = *std::localtime(&written);
    const std::tm today = *std::localtime(&now);
    char time[32] = {};
    // Both local times must have the same year and the same day of the year; only then is the date
    // left out.
    const bool same_day = when.tm_year == today.tm_year && when.tm_yday == today.tm_yday;
    std::strftime(time, sizeof time, same_day ? "%H:%M" : "%Y-%m-%d %H:%M", &when);
    return "Unsaved changes to " + name + " from " + time + " were recovered. Open them?";
}

namespace testing {

void UseRecoveryFolder(const std::string& folder) {
    Slots& slots = TheSlots();
    if (slots.mine != 0) {
        // Closes the lock without removing the copy, as a crash would.
        CloseHandle(slots.lock);
        slots.mine = 0;
        slots.lock = INVALID_HANDLE_VALUE;
    }
    slots.folder = folder;
    // With an empty folder, folder_known goes false, so the next Folder() asks ProgramStateFolder
    // again.
    TheSlots().folder_known = !folder.empty();
}

}  // namespace testing
}  // namespace velmark
