// Places any byte string over a pattern document and builds every text the
// editor shows from it: pattern and command labels, the status label, and
// the names through the ANSI code page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "document/codepage.h"
#include "document/labels.h"
#include "document/pattern_file.h"

namespace {

velmark::PatternFile g_document;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2
                                   : (b & 0xF8) == 0xF0     ? 3
                                                            : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0)) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// Every label fits its buffer and ends inside it.
void CheckLabel(const velmark::LabelBuffer& label) {
    Check(std::memchr(label.data(), '\0', label.size()) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmark::Clear(g_document);
    Check(velmark::ReplaceFromBytes(g_document, data, size) == std::min(size, velmark::kPatternFileSize));

    velmark::LabelBuffer label;
    for (int p = 0; p < velmark::kPatternCount; ++p) {
        const velmark::PatternName& name = g_document.names[p];
        velmark::FormatPatternLabel(label, p, name);
        CheckLabel(label);
        const std::string_view bytes(name.text, velmark::NameLength(name));
        // Windows-1252 gives every byte a character: a name always comes back.
        const auto back = velmark::Utf8ToAnsi(velmark::AnsiToUtf8(bytes, 1252), 1252);
        Check(back.has_value() && *back == bytes);
        // Other code pages may not decode every byte, but always give valid text.
        Check(IsValidUtf8(velmark::AnsiToUtf8(bytes, 932)));
        for (int r = 0; r < velmark::kRowCount; ++r) {
            velmark::FormatCommandLabel(label, r, g_document.patterns[p].rows[r]);
            CheckLabel(label);
            velmark::FormatStatusLabel(label, p, r);
            CheckLabel(label);
        }
    }
    return 0;
}
