// Places any byte string over a pattern document and builds every text the
// editor shows from it: pattern and command labels, the status label, the
// names through the ANSI code page, and what each control of the form shows
// for every row, every block of conditions and the guard. The form's
// controls need windows; their values come from the editor's own binding
// tables and the document's accessors, the way the show operations read them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "document/codepage.h"
#include "document/labels.h"
#include "document/pattern_file.h"
#include "editor/form_binding.h"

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

//-----------------------------------------------------------------------------
// What the form shows
//-----------------------------------------------------------------------------

// A drop-down list selects the entry of a code inside its table and shows no
// selection otherwise.
void ShowChoice(const velmark::ChoiceTable& table, long long code) {
    const char* name = velmark::ChoiceName(table, code);
    const bool listed = code >= 0 && code < table.count;
    Check(listed ? name == table.entries[code] && name[0] != '\0' : name == nullptr);
}

// A number box's text, in the buffer size the layer formats it in.
void ShowNumber(long long value) {
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    Check(result.ec == std::errc());
}

// Where the last trackbar stands; kept so that its value is really produced.
volatile int g_trackbar_position;

// The trackbar stands inside its 0..100 range; its box shows the word unsigned.
void ShowTrackbar(std::uint32_t word) {
    ShowNumber(word);
    g_trackbar_position = std::clamp(static_cast<std::int32_t>(word), 0, 100);
}

const velmark::ChoiceTable& TableOf(int combo) {
    for (const velmark::ChoiceComboBinding& binding : velmark::ChoiceCombos) {
        if (binding.control == combo) return *binding.table;
    }
    std::abort();  // a choice control without a table: the binding tables disagree
}

void ShowRow(const velmark::CommandRecord& row) {
    ShowChoice(TableOf(velmark::ids::kTypeCombo), row.type);
    ShowChoice(TableOf(velmark::ids::kDpadCombo), row.dpad);
    ShowNumber(row.extra_value);
    for (const velmark::FieldBinding& binding : velmark::ParameterBindings) {
        if (binding.control != 0) ShowNumber(row.params[binding.field]);
    }
    std::uint32_t shown_flags = 0;
    for (const velmark::FieldBinding& binding : velmark::FlagBindings) {
        if (binding.field != 0 && (row.flags & binding.field) != 0) shown_flags |= binding.field;
    }
    // The boxes show exactly the known bits; storing keeps only those.
    Check(shown_flags == (row.flags & velmark::kKnownFlags));
}

void ShowConditions(const velmark::OperatingConditions& conditions) {
    for (const velmark::ConditionBinding& binding : velmark::ConditionBindings) {
        const std::int32_t word = velmark::GetConditionWord(conditions, binding.word);
        switch (binding.kind) {
            case velmark::ControlKind::kSignedNumber:
                ShowNumber(word);
                break;
            case velmark::ControlKind::kCheck:
                break;  // checked when the word is not 0: every word shows
            case velmark::ControlKind::kChoice:
                ShowChoice(TableOf(binding.control), word);
                break;
            case velmark::ControlKind::kTrackbar:
                ShowTrackbar(static_cast<std::uint32_t>(word));
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmark::Clear(g_document);
    Check(velmark::ReplaceFromBytes(g_document, data, size) == std::min(size, velmark::kPatternFileSize));

    ShowTrackbar(g_document.guard_percent);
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
            ShowRow(g_document.patterns[p].rows[r]);
            velmark::FormatCommandLabel(label, r, g_document.patterns[p].rows[r]);
            CheckLabel(label);
            velmark::FormatStatusLabel(label, p, r);
            CheckLabel(label);
        }
        ShowConditions(g_document.patterns[p].conditions);
    }
    return 0;
}
