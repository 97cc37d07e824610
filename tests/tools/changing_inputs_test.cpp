// An input that another program rewrites in place while cpftool reads it:
// a rewrite in the middle of the read is read again, a file that never
// holds still is refused, and nothing half old and half new is used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "cpftool_fixtures.h"
#include "platform/testing.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

void Overwrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(ChangingInputs, ARewriteDuringTheReadIsReadAgainAndOneThatNeverStopsIsRefused) {
    const ScratchFolder folder;
    const std::string path = (folder.path() / "a.cpf").string();
    const std::string first = ImageText(*RandomImage(51));
    const std::string second = ImageText(*RandomImage(52));
    struct Case {
        const char* what;
        bool keeps_writing;
    };
    const Case cases[] = {{"rewritten once while read", false}, {"rewritten all the time", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << first;
        // Each read goes in two parts with a pause between, where the writer acts.
        testing::SplitEachRead(c.keeps_writing ? 20 : 300);
        std::atomic<bool> stop{false};
        std::thread writer([&] {
            if (!c.keeps_writing) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                Overwrite(path, second);
                return;
            }
            for (int round = 0; !stop; ++round)
                Overwrite(path, round % 2 == 0 ? second : first);
        });
        std::ostringstream out, err;
        DumpRequest request;
        request.input = path;
        const int status = RunDump(request, out, err);
        stop = true;
        writer.join();
        testing::SplitEachRead(0);
        if (c.keeps_writing) {
            EXPECT_EQ(status, kExitFailure);
            EXPECT_EQ(err.str(), "cpftool: cannot read " + path +
                                     ": The file kept changing while it was read (another "
                                     "program is writing it); try again when it is done.\n");
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_EQ(status, kExitOk) << err.str();
            std::ostringstream expected, ignored;
            std::ofstream(path, std::ios::binary) << second;
            ASSERT_EQ(RunDump(request, expected, ignored), kExitOk);
            EXPECT_TRUE(out.str() == expected.str()) << "not the new version whole";
        }
    }
}

}  // namespace
}  // namespace velmark::cpftool
