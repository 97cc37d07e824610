#include "tools/cpftool/names.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/kernel/code_pages.h"
#include "text/utf8.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

std::string_view StoredText(const PatternName& name) {
    return {name.text, NameLength(name)};
}

// The first character of `text` that `code_page` cannot store, described as
// "the character \"°\" (U+00B0)"; "" when every one can be stored alone.
std::string FirstUnstorable(std::string_view text, int code_page) {
    for (std::size_t at = 0; at < text.size();) {
        // A byte of no character is taken alone.
        const std::size_t length = std::max<std::size_t>(utf8::CharacterLength(text.substr(at)), 1);
        const std::string_view character = text.substr(at, length);
        if (!Utf8ToAnsi(character, code_page)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X",
                          static_cast<unsigned>(utf8::FirstCodePoint(character)));
            return "the character " + QuotedText(character) + " (" + code + ")";
        }
        at += length;
    }
    return "";
}

}  // namespace

std::string NameText(const PatternName& name, int code_page) {
    return AnsiToUtf8(StoredText(name), code_page);
}

bool NameTextIsEnough(const PatternName& name, int code_page) {
    if (!NameIsTerminated(name))
        return false;
    const std::string_view stored = StoredText(name);
    if (!std::all_of(name.text + stored.size(), name.text + kNameSize,
                     [](char c) { return c == '\0'; })) {
        return false;
    }
    const auto encoded = Utf8ToAnsi(NameText(name, code_page), code_page);
    return encoded.has_value() && *encoded == stored;
}

std::optional<PatternName> NameTextToName(std::string_view text, int code_page, std::string& why) {
    if (text.find('\0') != std::string_view::npos) {
        why = "holds a NUL character, which ends a name";
        return std::nullopt;
    }
    const auto encoded = Utf8ToAnsi(text, code_page);
    if (!encoded) {
        std::string character = FirstUnstorable(text, code_page);
        if (character.empty())
            character = "a sequence of characters";
        why = "holds " + character + ", which code page " + std::to_string(code_page) +
              " cannot store";
        return std::nullopt;
    }
    if (encoded->size() >= kNameSize) {
        why = "is " + std::to_string(encoded->size()) + " bytes in code page " +
              std::to_string(code_page) + "; a name holds at most " + std::to_string(kNameSize - 1);
        return std::nullopt;
    }
    PatternName name{};
    std::memcpy(name.text, encoded->data(), encoded->size());
    return name;
}

}  // namespace velmark::cpftool
