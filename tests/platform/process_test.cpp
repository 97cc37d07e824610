// The process calls the program needs before the file half of the layer:
// its instance and the path of its own executable.
#include <unistd.h>

#include <cstring>

#include "support.h"

namespace velmark::test {
namespace {

std::string ExecutablePath() {
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

TEST(ProcessTest, ModuleHandleAndFileName) {
    const HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA("other.dll"), nullptr);

    const std::string expected = ExecutablePath();
    ASSERT_FALSE(expected.empty());
    char buffer[256];
    EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(GetModuleFileNameA(self, buffer, sizeof buffer), expected.size());

    // Too small a buffer takes what fits with a NUL, and the size is returned.
    char small[6];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 5));
}

}  // namespace
}  // namespace velmark::test
