// Text crossing the layer: the A functions move bytes in the process's ANSI
// code page; Qt holds Unicode.
#include <algorithm>
#include <cstring>

#include "document/codepage.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

// Windows-1252 keeps ASCII as it is, and nearly every text crossing the
// layer (numbers, labels) is ASCII: such text needs no trip through UTF-8.
bool AsciiInCp1252(std::string_view ansi) {
    return ActiveCodePage() == 1252 && std::all_of(ansi.begin(), ansi.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x80;
           });
}

bool AsciiInCp1252(const QString& text) {
    return ActiveCodePage() == 1252 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

QString FromAnsi(std::string_view ansi) {
    // Text stops at its first NUL, as a C string does.
    ansi = ansi.substr(0, std::min(ansi.size(), ansi.find('\0')));
    if (AsciiInCp1252(ansi))
        return QString::fromLatin1(ansi.data(), static_cast<qsizetype>(ansi.size()));
    return QString::fromStdString(AnsiToUtf8(ansi));
}

std::optional<std::string> ToAnsiExact(const QString& text) {
    if (AsciiInCp1252(text)) {
        std::string out(static_cast<std::size_t>(text.size()), '\0');
        std::transform(text.begin(), text.end(), out.begin(),
                       [](QChar c) { return static_cast<char>(c.unicode()); });
        return out;
    }
    return Utf8ToAnsi(text.toStdString());
}

std::string ToAnsi(const QString& text) {
    if (auto whole = ToAnsiExact(text))
        return *whole;
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const auto one = ToAnsiExact(text.mid(i, length));
        out += one ? *one : std::string("?");
        i += length;
    }
    return out;
}

namespace {

// Byte length of the character that starts at `pos`, in the active code page.
std::size_t CharLength(std::string_view text, std::size_t pos) {
    for (std::size_t n = 1; n <= 4 && pos + n <= text.size(); ++n) {
        if (Utf8ToAnsi(AnsiToUtf8(text.substr(pos, n))).value_or("") == text.substr(pos, n))
            return n;
    }
    return 1;
}

}  // namespace

LRESULT CopyTextOut(std::string_view text, WPARAM size, LPARAM buffer) {
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    std::size_t count = 0;
    if (ActiveCodePage() == 1252) {
        count = std::min<std::size_t>(text.size(), size - 1);
    } else {
        // A double-byte character that does not fit whole is left out whole.
        while (count < text.size()) {
            const std::size_t n = CharLength(text, count);
            if (count + n > size - 1)
                break;
            count += n;
        }
    }
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<LRESULT>(count);
}

std::string TextArgument(LPARAM text) {
    const char* p = reinterpret_cast<const char*>(text);
    return p ? std::string(p) : std::string();
}

}  // namespace velmark::win

int WINAPI MultiByteToWideChar(UINT code_page, DWORD /*flags*/, LPCSTR text, int size, LPWSTR out,
                               int out_size) {
    if (text == nullptr || (code_page != CP_ACP && code_page != CP_UTF8) || size == 0 ||
        size < -1 || out_size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // -1: the whole string and its NUL, which is converted too.
    const std::string_view bytes(text, size == -1 ? std::strlen(text) + 1 : std::size_t(size));
    QString converted;
    for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string_view part = rest.substr(0, end);
        converted += code_page == CP_UTF8
                         ? QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()))
                         : velmark::win::FromAnsi(part);
        if (end < rest.size())
            converted += QChar(u'\0');
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    const auto units = static_cast<int>(converted.size());
    if (out_size == 0)
        return units;
    if (out == nullptr || units > out_size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, converted.utf16(), static_cast<std::size_t>(units) * sizeof(WCHAR));
    return units;
}
