// A save stopped at each call it makes on the disk, in turn: killed there,
// as a crash would stop it, and cut off there by a power loss that drops
// what was not yet flushed. Every program that saves through
// WriteFileSafely (the editor's files, cpftool's outputs) is held to the
// same table: the target is whole, old or new, at every point, and the
// next save cleans up what a killed one left.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/kernel/call_trace.h"

namespace velmark::crashpoints {

struct SaveUnderTest {
    std::string folder;  // where the save happens; an absolute path without links
    std::string target;  // the file that gets the bytes (a link's file, not the link)
    // Empties `folder` and makes it as it was before the save.
    std::function<void()> set_up;
    // The save itself, run in a child process: its exit status, 0 when it
    // succeeded. May exec another program.
    std::function<int()> save;
    std::optional<std::string> old_bytes;  // nothing: the target is new
    std::string new_bytes;
};

// What a stop left in the target.
enum class Held { kOld, kNew, kMissing, kMixed };
const char* NameOf(Held held);

// The calls a whole save makes, after set_up; fails the test when the save
// fails.
std::vector<calltrace::Call> CallsOfWholeSave(const SaveUnderTest& save);

// The points where a save in place may leave the file part old and part
// new: after its first change of the file's bytes and up to its last one
// (a kill), or up to the flush that follows (a power cut). Empty for a save
// by rename. Indices count calls made before the stop.
struct MixedWindow {
    std::size_t first = 0;  // calls made; first <= n < end may be mixed
    std::size_t end = 0;
};
MixedWindow KillWindow(const std::vector<calltrace::Call>& calls, const std::string& target);
MixedWindow PowerCutWindow(const std::vector<calltrace::Call>& calls, const std::string& target);

// Kills the save before each of its calls and checks the target and the
// next save; `calls` is CallsOfWholeSave(save).
void CheckEveryKill(const SaveUnderTest& save, const std::vector<calltrace::Call>& calls);

// Everything the target may hold after a power cut with the first `made`
// of `calls` made: each file's unflushed bytes kept or dropped, and any
// first part of the folders' unflushed changes kept.
std::vector<Held> AfterPowerCut(const std::vector<calltrace::Call>& calls, std::size_t made,
                                const SaveUnderTest& save);

// AfterPowerCut at every point: old or new whole (outside the in-place
// window), and the new bytes once the save has returned.
void CheckEveryPowerCut(const SaveUnderTest& save, const std::vector<calltrace::Call>& calls);

}  // namespace velmark::crashpoints
