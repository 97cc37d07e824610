#include "platform/kernel/code_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/system_code_pages.h"
#include "text/utf8.h"

namespace velmark {
namespace {

// Windows-1252, 0x80..0x9F. The five bytes the code page leaves undefined
// map to the C1 control of the same value, so every byte round-trips.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

constexpr int kAcceptedCodePages[] = {874,  932,  936,  949,  950,  1250, 1251,
                                      1252, 1253, 1254, 1255, 1256, 1257, 1258};

constexpr const char* kForcedVariable = "VELMARK_ANSI_CODEPAGE";

// The code page the variable names, spelt exactly as the list spells it:
// decimal digits without a leading zero, so that "cp932", "932x" or "0932"
// are not taken for something they may not mean.
std::optional<int> ParseForced(std::string_view text) {
    if (text.empty() || text.size() > 6 || text.front() == '0')
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (!IsAcceptedCodePage(value))
        return std::nullopt;
    return value;
}

int CodePageFromEnvironment() {
    if (const char* forced = std::getenv(kForcedVariable)) {
        if (const auto cp = ParseForced(forced))
            return *cp;
    }
    // A system setting we do not accept (a UTF-8 ANSI code page, say) gets
    // the code page in which every byte is a character.
    const int system = kernel::SystemCodePage();
    return IsAcceptedCodePage(system) ? system : 1252;
}

int g_code_page = 0;

std::string Cp1252ToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (const char ch : ansi) {
        const auto b = static_cast<unsigned char>(ch);
        utf8::Append(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t c;
        if (!utf8::Decode(utf8, pos, c))
            return std::nullopt;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == c)
                found = i;
        }
        if (found < 0)
            return std::nullopt;
        out += static_cast<char>(0x80 + found);
    }
    return out;
}

}  // namespace

std::span<const int> AcceptedCodePages() {
    return kAcceptedCodePages;
}

bool IsAcceptedCodePage(long long code_page) {
    for (const int accepted : kAcceptedCodePages) {
        if (accepted == code_page)
            return true;
    }
    return false;
}

std::string AcceptedCodePageList() {
    std::string list;
    for (const int accepted : kAcceptedCodePages) {
        if (!list.empty())
            list += ", ";
        list += std::to_string(accepted);
    }
    return list;
}

std::optional<std::string> ForcedCodePageProblem() {
    const char* forced = std::getenv(kForcedVariable);
    if (forced == nullptr || ParseForced(forced))
        return std::nullopt;
    // Cut a long value: the message is for a person at a terminal.
    std::string shown(forced, std::min<std::size_t>(std::strlen(forced), 20));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?';
    }
    return std::string(kForcedVariable) + "=" + shown +
           " is not a code page this program accepts; use one of " + AcceptedCodePageList() +
           ", or unset it to follow the locale";
}

int ActiveCodePage() {
    if (g_code_page == 0) {
        g_code_page = CodePageFromEnvironment();
    }
    return g_code_page;
}

void ResetActiveCodePage() {
    g_code_page = 0;
}

std::string AnsiToUtf8(std::string_view ansi, int code_page) {
    if (code_page != 1252) {
        if (auto decoded = kernel::DecodeWithSystem(ansi, code_page))
            return std::move(*decoded);
    }
    return Cp1252ToUtf8(ansi);
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8, int code_page) {
    if (code_page != 1252) {
        std::string out;
        switch (kernel::EncodeWithSystem(utf8, code_page, out)) {
            case kernel::Encoding::kDone:
                return out;
            case kernel::Encoding::kUnencodable:
                return std::nullopt;
            case kernel::Encoding::kNoConverter:
                break;
        }
    }
    return Utf8ToCp1252(utf8);
}

}  // namespace velmark
