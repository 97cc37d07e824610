// WriteFileSafely stopped at every call it makes on the disk, by a kill and
// by a power cut, on both of its routes: a new file and a replaced one by
// rename, and a file with several links written in place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/safe_write.h"
#include "tests/kernel/posix/test_support.h"
#include "tests/kernel/crash_points.h"

namespace velmark {
namespace {

namespace fs = std::filesystem;
using calltrace::Call;
using crashpoints::Held;
using crashpoints::SaveUnderTest;

// The size of both the old and the new content in most cases; the growing and shrinking cases pair
// it with 1000 bytes.
constexpr std::size_t kPatternFileSize = 193388;

// SaveOf passes 1 as the first value for the old content and 9 for the new.
std::string Content(std::size_t size, std::uint8_t first) {
    const filetest::Bytes bytes = filetest::Numbered(size, first);
    return {bytes.begin(), bytes.end()};
}

// A path that cannot be opened gets nothing written, and nothing is reported.
void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Removes each entry but keeps the folder itself, so set_up can rebuild the case from nothing
// after a killed save left temporaries or links behind.
void Empty(const std::string& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
}

struct Case {
    const char* what;
    std::optional<std::size_t> old_size;  // nothing: a new file
    std::size_t new_size;
    // kHardLink gives the file a second name, other.cpf; kSymbolicLink makes boss.cpf a relative
    // link to real/boss.cpf.
    enum Shape { kPlain, kHardLink, kSymbolicLink } shape;
    bool in_place;  // the route it must take
};

const Case kCases[] = {
    {"a new file", std::nullopt, kPatternFileSize, Case::kPlain, false},
    {"over an old file", kPatternFileSize, kPatternFileSize, Case::kPlain, false},
    {"through a link", kPatternFileSize, kPatternFileSize, Case::kSymbolicLink, false},
    {"in place, the same size", kPatternFileSize, kPatternFileSize, Case::kHardLink, true},
    {"in place, growing", 1000, kPatternFileSize, Case::kHardLink, true},
    {"in place, shrinking", kPatternFileSize, 1000, Case::kHardLink, true},
};

// The folder, its content before the save and the save of `c`.
SaveUnderTest SaveOf(const Case& c, const std::string& folder) {
    SaveUnderTest save;
    save.folder = folder;
    const std::string name = folder + "/boss.cpf";
    // The target is the file whose bytes are checked, while the save always writes to `name`. In
    // the link case, `name` is folder/boss.cpf and the target is folder/real/boss.cpf.
    save.target = c.shape == Case::kSymbolicLink ? folder + "/real/boss.cpf" : name;
    if (c.old_size) {
        save.old_bytes = Content(*c.old_size, 1);
    }
    save.new_bytes = Content(c.new_size, 9);
    // The lambda captures copies of `c` and `save`, so it outlives SaveOf. The order matters: the
    // link is made first, so the old bytes are written through the target; the hard link comes
    // after, because it needs the file to exist.
    save.set_up = [c, save, name] {
        Empty(save.folder);
        if (c.shape == Case::kSymbolicLink) {
            fs::create_directory(save.folder + "/real");
            fs::create_symlink("real/boss.cpf", name);
        }
        if (save.old_bytes) {
            Put(save.target, *save.old_bytes);
        }
        if (c.shape == Case::kHardLink) {
            fs::create_hard_link(name, save.folder + "/other.cpf");
        }
    };
    // Returns 0 when the save succeeded and 1 otherwise; the bytes are captured by copy.
    save.save = [name, bytes = save.new_bytes] {
        return WriteFileSafely(name.c_str(), bytes.data(), bytes.size()).ok ? 0 : 1;
    };
    return save;
}

// True when `calls` hold a `name` on `path` (a rename: to `path`).
bool Made(const std::vector<Call>& calls, const std::string& name, const std::string& path) {
    // A rename is matched by its destination, so a temporary renamed onto the target counts; every
    // other call is matched by its own path.
    return std::any_of(calls.begin(), calls.end(), [&](const Call& call) {
        return call.name == name && (call.name == "rename" ? call.to : call.path) == path;
    });
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class SaveCrashPoints : public ::testing::TestWithParam<Case> {
  protected:
    filetest::TempFolder folder_;
};

TEST_P(SaveCrashPoints, EveryKillLeavesAWholeFileAndTheNextSaveCleansUp) {
    // canonical removes links and dots from the folder's path, so the paths built from it have a
    // single spelling for the string comparisons in Made.
    const SaveUnderTest save = SaveOf(GetParam(), fs::canonical(folder_.path()));
    const std::vector<Call> calls = crashpoints::CallsOfWholeSave(save);
    // In-place cases must write to the target and never rename onto it; the other cases must
    // rename onto it.
    EXPECT_EQ(Made(calls, "write", save.target), GetParam().in_place) << "not the route expected";
    EXPECT_EQ(Made(calls, "rename", save.target), !GetParam().in_place);
    crashpoints::CheckEveryKill(save, calls);
}

TEST_P(SaveCrashPoints, EveryPowerCutLeavesAWholeFile) {
    const SaveUnderTest save = SaveOf(GetParam(), fs::canonical(folder_.path()));
    crashpoints::CheckEveryPowerCut(save, crashpoints::CallsOfWholeSave(save));
}

// Each non-alphanumeric character becomes an underscore: "in place, growing" becomes
// "in_place__growing".
INSTANTIATE_TEST_SUITE_P(
    Routes, SaveCrashPoints, ::testing::ValuesIn(kCases), [](const auto& info) {
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(),
            [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

}  // namespace
}  // namespace velmark
