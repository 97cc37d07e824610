/*
 * Gives tests a console of their own and screen buffers on it whose text can be read back. The
 * first ScreenBuffer frees whatever console the process had and allocates a new one, once per
 * process. Each ScreenBuffer sets the console's output code page, which belongs to the whole
 * console rather than to one buffer, and makes an inheritable buffer of 160 by 50 cells. Rows
 * reads that buffer back line by line.
 */
#include "tests/kernel/windows/console.h"

#include <stdexcept>

namespace velmark::wintest {
namespace {

constexpr SHORT kWidth = 160;
constexpr SHORT kHeight = 50;

// Under Wine a program started from a pipe has a console it cannot write
// to; one of its own, made afresh, takes screen buffers.
void EnsureConsole() {
    // The static initialiser runs once per process, so a failed AllocConsole makes every later
    // ScreenBuffer throw too.
    static const bool made = [] {
        FreeConsole();
        return AllocConsole() != 0;
    }();
    if (!made)
        throw std::runtime_error("no console could be made for the test");
}

}  // namespace

ScreenBuffer::ScreenBuffer(UINT code_page) {
    EnsureConsole();
    if (!SetConsoleOutputCP(code_page))
        throw std::runtime_error("the console does not take code page " +
                                 std::to_string(code_page));
    // The third field, TRUE, makes the handle inheritable, so a child process started with it can
    // write into this buffer.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw std::runtime_error("no screen buffer: error " + std::to_string(GetLastError()));
    SetConsoleScreenBufferSize(handle_, COORD{kWidth, kHeight});
}

ScreenBuffer::~ScreenBuffer() {
    CloseHandle(handle_);
}

std::vector<std::wstring> ScreenBuffer::Rows(int count) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(handle_, &info);
    std::vector<std::wstring> rows;
    // Stops at the buffer's height even when `count` asks for more rows.
    for (SHORT row = 0; row < count && row < info.dwSize.Y; ++row) {
        std::wstring cells(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(handle_, cells.data(), info.dwSize.X, COORD{0, row}, &read);
        cells.resize(read);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row
        // becomes empty.
        cells.erase(cells.find_last_not_of(L' ') + 1);
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace velmark::wintest
