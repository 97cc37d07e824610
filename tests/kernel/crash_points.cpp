/*
 * Checks that a save keeps its target whole at every stop. CallsOfWholeSave records a complete
 * save's calls through calltrace::Run. CheckEveryKill then reruns the save, killing it before each
 * of those calls, and checks the target and the cleanup done by the next save. CheckEveryPowerCut
 * replays each prefix of the calls into DiskModel and asks for every state a power cut could
 * leave. That model keeps each file's unflushed bytes and each folder's unflushed name changes
 * apart. Both checks allow mixed content only inside the window from KillWindow or PowerCutWindow,
 * which is empty for saves by rename.
 */
#include "tests/kernel/crash_points.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace velmark::crashpoints {
namespace {

namespace fs = std::filesystem;
using calltrace::Call;

// A missing or unreadable target is kMissing. The old bytes are compared first, so when old and
// new are equal the result is kOld. Anything matching neither is kMixed.
Held HeldNow(const SaveUnderTest& save) {
    std::ifstream in(save.target, std::ios::binary);
    if (!in) {
        return Held::kMissing;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (save.old_bytes && bytes.str() == *save.old_bytes) {
        return Held::kOld;
    }
    return bytes.str() == save.new_bytes ? Held::kNew : Held::kMixed;
}

Held Before(const SaveUnderTest& save) {
    return save.old_bytes ? Held::kOld : Held::kMissing;
}

// Every name under `folder`, folders and links included, relative to it.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    // The iterator throws if the folder cannot be read, and it does not descend into linked
    // folders.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// Makes what a killed save left look as old as it is to the next process:
// older than that process's start.
void AgeLeftovers(const std::string& folder, const std::set<std::string>& expected) {
    // Both the access and modification times are set an hour back.
    const timespec an_hour_ago{::time(nullptr) - 3600, 0};
    const timespec times[2] = {an_hour_ago, an_hour_ago};
    for (const std::string& name : Names(folder)) {
        // Only names a finished save would not leave are aged. AT_SYMLINK_NOFOLLOW ages a link
        // itself, not the file it leads to.
        if (expected.count(name) == 0) {
            const std::string path = folder + "/" + name;
            ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
    }
}

// A reservation (fallocate) is no change: it must leave the bytes and the
// size as they were.
bool ChangesBytes(const Call& call, const std::string& target) {
    // Only writes and truncations of the target itself open the mixed window; create, fsync and
    // fallocate do not.
    return call.path == target && (call.name == "write" || call.name == "ftruncate");
}

// Example: with 2 calls made and call 2 renaming a to b, this gives "before call 2 (rename a ->
// b)".
std::string Describe(const std::vector<Call>& calls, std::size_t made) {
    if (made == calls.size()) {
        return "after the last call";
    }
    return "before call " + std::to_string(made) + " (" + calls[made].name + " " +
           calls[made].path + (calls[made].to.empty() ? "" : " -> " + calls[made].to) + ")";
}

// The disk as a power cut finds it: what was flushed, and what was not yet.
class DiskModel {
  public:
    // An existing old file starts as inode 0, durable and named by the target; a new target starts
    // with no name.
    explicit DiskModel(const SaveUnderTest& save) : save_(save) {
        if (save.old_bytes) {
            durable_names_[save.target] = AddInode(Held::kOld, false);
        }
    }

    void Apply(const Call& call) {
        if (call.result < 0) {
            return;  // a failed call changed nothing
        }
        if (call.name == "create") {
            // An open that truncates an existing name adds no inode. A new file starts empty,
            // which already equals the new bytes only when those are empty; otherwise it counts as
            // mixed.
            if (Current().count(call.path) == 0) {
                const Held empty = save_.new_bytes.empty() ? Held::kNew : Held::kMixed;
                pending_.push_back({call.name, call.path, "", AddInode(empty, true)});
            }
        } else if (call.name == "rename" || call.name == "unlink") {
            // Name changes stay pending until their folder is synced; the inode is looked up when
            // they are applied.
            pending_.push_back({call.name, call.path, call.to, -1});
        } else if (call.name == "sync folder") {
            SyncFolder(call.path);
        } else if (const auto names = Current(); names.count(call.path) != 0) {
            Inode& inode = inodes_[static_cast<std::size_t>(names.at(call.path))];
            if (call.name == "write") {
                // Counts the bytes the kernel reports written, so a short write advances only by
                // what it took.
                inode.written += static_cast<std::size_t>(call.result);
            } else if (call.name == "ftruncate") {
                // Set only by a truncation to exactly the new size; a later one to any other
                // length clears it.
                inode.cut = call.size == static_cast<long long>(save_.new_bytes.size());
            } else if (call.name == "fsync") {
                // fsync makes the file's bytes durable but not its name; only a folder sync does
                // that.
                inode.durable = Content(inode);
            }
        }
    }

    // What the target may hold, over every choice of what the cut kept.
    std::set<Held> Outcomes() const {
        std::vector<std::size_t> unflushed;
        for (std::size_t i = 0; i < inodes_.size(); ++i) {
            if (inodes_[i].durable != Content(inodes_[i])) {
                unflushed.push_back(i);
            }
        }
        std::set<Held> outcomes;
        // A cut keeps some first part of the pending name changes, in order: 2 pending ops give 3
        // choices (0, 1 or 2 kept).
        for (std::size_t kept_ops = 0; kept_ops <= pending_.size(); ++kept_ops) {
            std::map<std::string, int> names = durable_names_;
            for (std::size_t i = 0; i < kept_ops; ++i) {
                ApplyTo(names, pending_[i]);
            }
            // Each bit of kept keeps one unflushed file's bytes: with 2 unflushed, kept = 2 keeps
            // only the second. Repeated outcomes collapse in the set.
            for (unsigned kept = 0; kept < (1u << unflushed.size()); ++kept) {
                const auto found = names.find(save_.target);
                if (found == names.end()) {
                    outcomes.insert(Held::kMissing);
                    continue;
                }
                const auto index = static_cast<std::size_t>(found->second);
                const auto place = std::find(unflushed.begin(), unflushed.end(), index);
                // The target's bytes are its current content only when its inode is unflushed and
                // its bit is set; otherwise they are its durable state.
                const bool kept_bytes =
                    place != unflushed.end() && (kept >> (place - unflushed.begin())) & 1;
                outcomes.insert(kept_bytes ? Content(inodes_[index]) : inodes_[index].durable);
            }
        }
        return outcomes;
    }

  private:
    struct Inode {
        Held durable;
        bool fresh;  // made by the save; else the old file, written in place
        std::size_t written = 0;
        bool cut = false;  // cut to the new size
    };
    struct Op {
        std::string name;
        std::string path;
        std::string to;
        // -1 for rename and unlink.
        int inode;
    };

    int AddInode(Held durable, bool fresh) {
        inodes_.push_back({durable, fresh});
        // Inodes are never removed, so these indices stay valid in names and ops.
        return static_cast<int>(inodes_.size()) - 1;
    }

    Held Content(const Inode& inode) const {
        const std::size_t size = save_.new_bytes.size();
        if (inode.fresh) {
            return inode.written >= size ? Held::kNew : Held::kMixed;
        }
        if (inode.written == 0 && !inode.cut) {
            return Held::kOld;
        }
        const bool shrinks = save_.old_bytes && save_.old_bytes->size() > size;
        // Example: old 10 bytes and new 6. Six bytes written without ftruncate(6) leave 4 old
        // bytes at the end, so the file is kMixed.
        return inode.written >= size && (!shrinks || inode.cut) ? Held::kNew : Held::kMixed;
    }

    static void ApplyTo(std::map<std::string, int>& names, const Op& op) {
        if (op.name == "create") {
            names[op.path] = op.inode;
        } else if (op.name == "rename") {
            // Renaming a name that is not there does nothing. Otherwise the destination's mapping
            // is replaced, as rename replaces a file.
            if (const auto found = names.find(op.path); found != names.end()) {
                names[op.to] = found->second;
                names.erase(op.path);
            }
        } else {
            // Any op that is neither create nor rename is applied as a removal.
            names.erase(op.path);
        }
    }

    std::map<std::string, int> Current() const {
        // The names a running process sees: everything durable with every pending change applied.
        std::map<std::string, int> names = durable_names_;
        for (const Op& op : pending_) {
            ApplyTo(names, op);
        }
        return names;
    }

    // A flushed folder keeps its changes; other folders' stay unflushed.
    void SyncFolder(const std::string& folder) {
        std::vector<Op> left;
        for (const Op& op : pending_) {
            // Only the op's path decides its folder, for a rename its source. Ops that stay
            // pending keep their order.
            if (fs::path(op.path).parent_path() == folder) {
                ApplyTo(durable_names_, op);
            } else {
                left.push_back(op);
            }
        }
        pending_ = std::move(left);
    }

    // Held by reference, so the model must not outlive the SaveUnderTest.
    const SaveUnderTest& save_;
    std::vector<Inode> inodes_;
    std::map<std::string, int> durable_names_;
    std::vector<Op> pending_;
};

}  // namespace

const char* NameOf(Held held) {
    switch (held) {
        case Held::kOld:
            return "the old file";
        case Held::kNew:
            return "the new file";
        case Held::kMissing:
            return "no file";
        case Held::kMixed:
            return "neither whole";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

std::vector<Call> CallsOfWholeSave(const SaveUnderTest& save) {
    // set_up runs first so the recorded save starts from the test's state. The calls are returned
    // even when the expectations fail.
    save.set_up();
    const calltrace::Trace trace = calltrace::Run(save.save, save.folder);
    EXPECT_EQ(trace.status, 0) << "the save failed";
    EXPECT_EQ(HeldNow(save), Held::kNew);
    return trace.calls;
}

MixedWindow KillWindow(const std::vector<Call>& calls, const std::string& target) {
    MixedWindow window;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (ChangesBytes(calls[i], target)) {
            // Example: target writes at calls 3 and 5 give first 4 and end 6, so a kill with 4 or
            // 5 calls made may leave mixed bytes. With no such call the window stays {0, 0}.
            window.first = window.end == 0 ? i + 1 : window.first;
            window.end = i + 1;
        }
    }
    return window;
}

MixedWindow PowerCutWindow(const std::vector<Call>& calls, const std::string& target) {
    MixedWindow window = KillWindow(calls, target);
    // Extends the end past the first fsync of the target after its last change. Example: fsync at
    // 7 gives end 8. Without one, the kill window stands.
    for (std::size_t i = window.end; window.end != 0 && i < calls.size(); ++i) {
        if (calls[i].name == "fsync" && calls[i].path == target) {
            window.end = i + 1;
            break;
        }
    }
    return window;
}

void CheckEveryKill(const SaveUnderTest& save, const std::vector<Call>& calls) {
    save.set_up();
    // The first run learns which names a completed save leaves. Every later point starts again
    // from set_up.
    ASSERT_EQ(calltrace::Run(save.save, save.folder).status, 0);
    const std::set<std::string> after_save = Names(save.folder);
    const MixedWindow mixed = KillWindow(calls, save.target);
    for (std::size_t made = 0; made < calls.size(); ++made) {
        SCOPED_TRACE("killed " + Describe(calls, made));
        save.set_up();
        const calltrace::Trace killed =
            calltrace::Run(save.save, save.folder, static_cast<int>(made));
        // A save that now makes fewer calls would finish before the stop, so the rest of the
        // checks would mean nothing.
        ASSERT_TRUE(killed.killed) << "the save made fewer calls than before";
        const Held held = HeldNow(save);
        // Inside the window any content is accepted, but the next save must still repair it.
        if (made < mixed.first || made >= mixed.end) {
            EXPECT_TRUE(held == Before(save) || held == Held::kNew) << NameOf(held);
        }
        // The next save, by a process that started after the kill.
        AgeLeftovers(save.folder, after_save);
        EXPECT_EQ(calltrace::Run(save.save, save.folder).status, 0);
        EXPECT_EQ(HeldNow(save), Held::kNew) << NameOf(HeldNow(save));
        EXPECT_EQ(Names(save.folder), after_save) << "what the killed save left was not removed";
    }
}

std::vector<Held> AfterPowerCut(const std::vector<Call>& calls, std::size_t made,
                                const SaveUnderTest& save) {
    DiskModel disk(save);
    for (std::size_t i = 0; i < made; ++i) {
        // Each point replays from a fresh model, so earlier points leave no state behind.
        disk.Apply(calls[i]);
    }
    const std::set<Held> outcomes = disk.Outcomes();
    return {outcomes.begin(), outcomes.end()};
}

void CheckEveryPowerCut(const SaveUnderTest& save, const std::vector<Call>& calls) {
    const MixedWindow mixed = PowerCutWindow(calls, save.target);
    for (std::size_t made = 0; made <= calls.size(); ++made) {
        SCOPED_TRACE("power cut " + Describe(calls, made));
        for (const Held held : AfterPowerCut(calls, made, save)) {
            // The point after the last call is checked even inside the window: a save that
            // returned must be durable.
            if (made == calls.size()) {
                EXPECT_EQ(held, Held::kNew)
                    << "the save returned, yet a cut leaves " << NameOf(held);
            } else if (made < mixed.first || made >= mixed.end) {
                EXPECT_TRUE(held == Before(save) || held == Held::kNew) << NameOf(held);
            }
        }
    }
}

}  // namespace velmark::crashpoints
