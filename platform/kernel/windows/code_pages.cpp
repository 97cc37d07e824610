// The system's ANSI code page and its converters.
#include "platform/kernel/code_pages.h"

#include "platform/kernel/system_code_pages.h"
#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"

namespace velmark::kernel {
namespace {

// Decodes one character of `count` bytes (1 or 2) into `out`, which has room for 4 units. Because
// of MB_ERR_INVALID_CHARS, bytes the code page does not map give 0 units, and so false. `units` is
// written in every case.
bool Decodes(UINT code_page, const char* bytes, int count, wchar_t* out, int& units) {
    units = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes, count, out, out ? 4 : 0);
    return units > 0;
}

}  // namespace

int SystemCodePage() {
    return static_cast<int>(::GetACP());
}

// A single strict pass is tried first. The slower loop below runs only when some byte in the input
// fails to decode.
std::optional<std::string> DecodeWithSystem(std::string_view ansi, int code_page) {
    const UINT cp = static_cast<UINT>(code_page);
    // An unknown code page gives nullopt. This keeps it apart from valid input that decodes to an
    // empty string.
    if (!::IsValidCodePage(cp))
        return std::nullopt;
    if (ansi.empty())
        return std::string();
    const int size = static_cast<int>(ansi.size());
    // This call only asks for the size. It gives 0 when any byte is invalid, and that sends the
    // text to the loop below.
    int units = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
    if (units > 0) {
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(), units);
        return Utf8FromWide(wide);
    }
    // Some byte cannot be decoded: character by character, each such byte
    // becoming U+FFFD, the rest as they are.
    std::wstring wide;
    for (std::size_t pos = 0; pos < ansi.size();) {
        wchar_t one[4];
        // A lead byte is tried together with the byte after it. If the lead byte is the last byte,
        // or the pair fails, only the lead becomes U+FFFD and pos moves on by 1. The following
        // byte is then decoded by itself on the next round.
        const bool lead = ::IsDBCSLeadByteEx(cp, static_cast<BYTE>(ansi[pos])) != 0;
        if (lead && pos + 1 < ansi.size() && Decodes(cp, ansi.data() + pos, 2, one, units)) {
            wide.append(one, static_cast<std::size_t>(units));
            pos += 2;
        } else if (!lead && Decodes(cp, ansi.data() + pos, 1, one, units)) {
            wide.append(one, static_cast<std::size_t>(units));
            pos += 1;
        } else {
            wide += L'\xFFFD';
            pos += 1;
        }
    }
    return Utf8FromWide(wide);
}

// `out` is left untouched for kNoConverter. For every other result it is cleared first, so
// kUnencodable leaves it empty or holding the refused attempt.
Encoding EncodeWithSystem(std::string_view utf8, int code_page, std::string& out) {
    const UINT cp = static_cast<UINT>(code_page);
    if (!::IsValidCodePage(cp))
        return Encoding::kNoConverter;
    out.clear();
    if (utf8.empty())
        return Encoding::kDone;
    const auto wide = WideFromUtf8(utf8);
    if (!wide)
        return Encoding::kUnencodable;
    // No best fit: a character the code page lacks is refused, never
    // replaced by a look-alike.
    const int units = static_cast<int>(wide->size());
    BOOL defaulted = FALSE;
    // `defaulted` is set when any character had to take the code page's default character. Both
    // passes check it, so a single missing character makes the whole text kUnencodable.
    const int bytes = ::WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, wide->data(), units, nullptr,
                                            0, nullptr, &defaulted);
    if (bytes <= 0 || defaulted)
        return Encoding::kUnencodable;
    out.resize(static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, wide->data(), units, out.data(), bytes, nullptr,
                          &defaulted);
    return defaulted ? Encoding::kUnencodable : Encoding::kDone;
}

}  // namespace velmark::kernel

namespace velmark {

// Returns a static literal for messages, which the caller neither frees nor changes.
const char* SystemCodePageOrigin() {
    return "the system's ANSI code page (its language for non-Unicode programs)";
}

}  // namespace velmark
