// Standard streams on Windows: a console shows UTF-8 text as its characters
// whatever its code page, however the text is cut into writes; a pipe or a
// file gets the bytes unchanged.
#include "platform/kernel/standard_stream.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/kernel/windows/console.h"
#include "tests/kernel/windows/folder.h"

namespace velmark {
namespace {

using namespace std::string_literals;

// Café データ, a character beyond the first 65,536 (two UTF-16 units), a
// byte that starts no character, and a line end.
const std::string kText =
    "Caf\xC3\xA9 \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF \xF0\x9F\x98\x80 \xFF!\n";
// What kText should look like on screen: each character as UTF-16, U+FFFD where the stray byte
// was, and no line end, since the line end only moves output to the next row.
const std::wstring kShown = L"Caf\u00E9 \u30C7\u30FC\u30BF \U0001F600 \uFFFD!";

// `text` cut in two at every place, and byte by byte.
std::vector<std::vector<std::string>> Cuts(const std::string& text) {
    // For a text of n bytes this gives n + 1 two-piece cuts, the first and last with an empty
    // piece, then one list of n single bytes; for "ab": {"", "ab"}, {"a", "b"}, {"ab", ""}, {"a",
    // "b"}.
    std::vector<std::vector<std::string>> cuts;
    for (std::size_t at = 0; at <= text.size(); ++at)
        cuts.push_back({text.substr(0, at), text.substr(at)});
    std::vector<std::string> bytes;
    for (const char c : text)
        bytes.emplace_back(1, c);
    // Kept last, so Cuts(...).back() is the byte-by-byte list.
    cuts.push_back(bytes);
    return cuts;
}

// Names a cut by its piece sizes for the trace; for example, {"ab", ""} gives "2 0 bytes".
std::string Described(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces)
        text += std::to_string(piece.size()) + " ";
    return text + "bytes";
}

TEST(WindowsStandardStream, AConsoleShowsTheCharactersWhateverItsCodePage) {
    // Two code pages, so the shown text cannot depend on the console's code page.
    for (const UINT code_page : {437u, 1252u}) {
        for (const auto& pieces : Cuts(kText)) {
            SCOPED_TRACE("code page " + std::to_string(code_page) + ", " + Described(pieces));
            wintest::ScreenBuffer screen(code_page);
            {
                // The writer lives in its own block so that its end, which can still show
                // held-back bytes, comes before the screen is read.
                StandardStreamWriter writer(screen.handle());
                EXPECT_TRUE(writer.console());
                for (const auto& piece : pieces)
                    EXPECT_TRUE(writer.Write(piece)) << GetLastError();
            }
            // The line end leaves the cursor on an empty second row.
            EXPECT_EQ(screen.Rows(2), (std::vector<std::wstring>{kShown, L""}));
        }
    }
}

TEST(WindowsStandardStream, ACharacterCutOffAtTheEndShowsAsAReplacement) {
    wintest::ScreenBuffer screen(437);
    {
        StandardStreamWriter writer(screen.handle());
        // The last two bytes begin a character that never ends.
        ASSERT_TRUE(writer.Write("ab\xE3\x83"));
        // While the writer lives, the unfinished bytes are held back, not shown.
        EXPECT_EQ(screen.Rows(1), (std::vector<std::wstring>{L"ab"}));
    }
    // Ending the writer shows them as one replacement character.
    EXPECT_EQ(screen.Rows(1), (std::vector<std::wstring>{L"ab\uFFFD"}));
}

TEST(WindowsStandardStream, PipesAndFilesGetTheBytesUnchanged) {
    wintest::TempFolder folder;
    const std::string file_path = folder / "out.txt";
    // Ends on an unfinished character, which a console would replace but a pipe or a file must get
    // as it is.
    const std::string cut_at_end = kText + "\xE3\x83";
    for (const bool to_pipe : {true, false}) {
        SCOPED_TRACE(to_pipe ? "pipe" : "file");
        HANDLE read_end = INVALID_HANDLE_VALUE;
        HANDLE write_end = INVALID_HANDLE_VALUE;
        if (to_pipe) {
            // A buffer of 1 << 16 bytes holds all the writes, so they can finish before anything
            // reads the pipe.
            ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
        } else {
            write_end = CreateFileA(file_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(write_end, INVALID_HANDLE_VALUE);
        }
        {
            StandardStreamWriter writer(write_end);
            EXPECT_FALSE(writer.console());
            // Byte by byte is the hardest cut for a writer that might hold bytes back.
            for (const auto& piece : Cuts(cut_at_end).back())
                EXPECT_TRUE(writer.Write(piece)) << GetLastError();
        }
        // Closing the write end lets a read of the pipe reach its end.
        CloseHandle(write_end);
        if (to_pipe) {
            EXPECT_EQ(wintest::ReadToEnd(read_end), cut_at_end);
            CloseHandle(read_end);
        } else {
            EXPECT_EQ(wintest::ReadBack(file_path), cut_at_end);
        }
    }
}

TEST(WindowsStandardStream, NoStreamIsAFailure) {
    // Both null and INVALID_HANDLE_VALUE mean no stream: a writer on either is no console, and its
    // write fails.
    for (const HANDLE none : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
        StandardStreamWriter writer(none);
        EXPECT_FALSE(writer.console());
        EXPECT_FALSE(writer.Write("text"));
    }
}

}  // namespace
}  // namespace velmark
