#include "platform/kernel/standard_stream.h"

#include "platform/kernel/system_console.h"
#include "text/utf8.h"

namespace velmark {
namespace {

// U+FFFD, what a character cut off at the very end shows as.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many bytes at the end of `text` begin a character that is not
// complete yet: a lead byte and fewer continuation bytes than it announces.
std::size_t CutCharacterLength(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (utf8::IsContinuationByte(byte))
            continue;
        const std::size_t announced = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return announced > back ? back : 0;
    }
    return 0;
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD count =
            bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        if (!WriteFile(handle, bytes.data(), count, &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

StandardStreamWriter::StandardStreamWriter(HANDLE handle)
    : handle_(handle), console_(kernel::IsConsole(handle)) {}

StandardStreamWriter::~StandardStreamWriter() {
    if (!held_.empty())
        kernel::WriteConsoleText(handle_, kReplacement);
}

bool StandardStreamWriter::Write(std::string_view bytes) {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!console_)
        return WriteAll(handle_, bytes);
    std::string text = std::move(held_);
    text += bytes;
    const std::size_t whole = text.size() - CutCharacterLength(text);
    held_ = text.substr(whole);
    return kernel::WriteConsoleText(handle_, std::string_view(text).substr(0, whole));
}

}  // namespace velmark
