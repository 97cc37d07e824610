// Every stored field of a pattern file, described once: where it lies in its
// container (the whole file, one command row, one block of operating
// conditions), how wide and whether signed, what kind of value it is, its
// JSON key, its choice table and the name its control goes by. The editor
// binds controls to these fields; cpftool dumps, builds, checks, diffs and
// merges by walking the same tables. Adding or correcting a field is one
// edit here; the static_asserts below hold the tables to the structures of
// pattern_file.h.
//
// Index
//   [SECTION] Descriptors
//   [SECTION] The tables
//   [SECTION] The tables agree with the structures
//   [SECTION] Finding a field at compile time
//   [SECTION] Reading and writing values
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>

#include "document/choice_tables.h"
#include "document/pattern_file.h"

namespace velmark {

//-----------------------------------------------------------------------------
// [SECTION] Descriptors
//-----------------------------------------------------------------------------

enum class FieldKind {
    kNumber,  // an integer of the field's width
    kCheck,   // a check box: 0 or 1 in the editor, any word in a file
    kChoice,  // a code of a ChoiceTable
    kSlider,  // a trackbar position, 0..100 in the editor
    kFlags,   // the flag word of a row; its bits are kFlagFields
    kBytes,   // a reserved area, carried as raw bytes
};

struct FieldDesc {
    const char* key;  // JSON key; for a reserved field, its byte offset or word number
    FieldKind kind;
    std::size_t offset;  // bytes from the start of the container
    int size;            // bytes of one value; of the whole area for kBytes
    bool is_signed;
    int count;                 // values side by side (params); 1 otherwise
    const ChoiceTable* table;  // kChoice only
    bool reserved;             // sits in the container's "reserved" object, omitted when zero
    // The name its control goes by, for a screen reader always and on screen
    // where the dialog has a label for it; "" for a field with no control of
    // its own. Value i of a field of several values is "<label> <i + 1>".
    // Unique among every field and flag of the tables below.
    const char* label;
};

// One bit of the flag word.
struct FlagDesc {
    std::uint32_t mask;
    const char* name;   // the bit's name, in JSON
    const char* label;  // its check box's caption, and its name for a screen reader
};

//-----------------------------------------------------------------------------
// [SECTION] The tables
//-----------------------------------------------------------------------------

namespace field_table {

// A named member of `Struct`: offset, width and signedness come from the
// member itself, and the JSON key is the member's name.
template <typename Member>
constexpr FieldDesc Described(const char* key, FieldKind kind, std::size_t offset,
                              const ChoiceTable* table, const char* label) {
    using Element = std::remove_extent_t<Member>;
    constexpr int count = std::is_array_v<Member> ? static_cast<int>(std::extent_v<Member>) : 1;
    return {
        key,   kind,  offset, static_cast<int>(sizeof(Element)), std::is_signed_v<Element>, count,
        table, false, label};
}

// A choice names its ChoiceTable, and nothing else names one. Told by the
// argument's type (a table's address, or nullptr) rather than by comparing
// addresses with null, which a sanitizer build cannot do in a constant
// expression; a mismatch throws while the tables are being made constant,
// which stops the build there.
constexpr FieldKind KindWithTable(FieldKind kind, bool has_table) {
    if ((kind == FieldKind::kChoice) != has_table)
        throw "a choice field, and only a choice field, names its ChoiceTable";
    return kind;
}
template <typename Member>
constexpr FieldDesc Described(const char* key, FieldKind kind, std::size_t offset, std::nullptr_t,
                              const char* label) {
    return Described<Member>(key, KindWithTable(kind, false), offset,
                             static_cast<const ChoiceTable*>(nullptr), label);
}
template <typename Member>
constexpr FieldDesc Described(const char* key, FieldKind kind, std::size_t offset,
                              const ChoiceTable& table, const char* label) {
    return Described<Member>(key, KindWithTable(kind, true), offset, &table, label);
}
#define VELMARK_FIELD(Struct, member, kind, table, label)        \
    ::velmark::field_table::Described<decltype(Struct::member)>( \
        #member, kind, offsetof(Struct, member), table, label)

// A reserved area of bytes, keyed by its offset.
constexpr FieldDesc ReservedBytes(const char* key, std::size_t offset, int size) {
    return {key, FieldKind::kBytes, offset, size, false, 1, nullptr, true, ""};
}

// A reserved word of the conditions: kept as a number under its word index.
constexpr FieldDesc ReservedWord(const char* key, int word) {
    return {key, FieldKind::kNumber, 4 * static_cast<std::size_t>(word), 4, true, 1, nullptr, true,
            ""};
}

}  // namespace field_table

inline constexpr FieldDesc kFileFields[] = {
    VELMARK_FIELD(PatternFile, guard_percent, FieldKind::kSlider, nullptr, "Guard %"),
    field_table::ReservedBytes("4", offsetof(PatternFile, reserved_4),
                               sizeof(PatternFile::reserved_4)),
};

inline constexpr FieldDesc kRowFields[] = {
    VELMARK_FIELD(CommandRecord, type, FieldKind::kChoice, kTypeTable, "Type"),
    VELMARK_FIELD(CommandRecord, dpad, FieldKind::kChoice, kDpadTable, "D-Pad Input"),
    VELMARK_FIELD(CommandRecord, params, FieldKind::kNumber, nullptr, "Parameter"),
    VELMARK_FIELD(CommandRecord, flags, FieldKind::kFlags, nullptr, ""),
    VELMARK_FIELD(CommandRecord, extra_value, FieldKind::kNumber, nullptr, "Extra Command Value"),
    field_table::ReservedBytes("1", offsetof(CommandRecord, reserved_1),
                               sizeof(CommandRecord::reserved_1)),
    field_table::ReservedBytes("22", offsetof(CommandRecord, reserved_22),
                               sizeof(CommandRecord::reserved_22)),
    field_table::ReservedBytes("28", offsetof(CommandRecord, reserved_28),
                               sizeof(CommandRecord::reserved_28)),
    field_table::ReservedBytes("34", offsetof(CommandRecord, reserved_34),
                               sizeof(CommandRecord::reserved_34)),
};

#define VELMARK_WORD(member, kind, table, label) \
    VELMARK_FIELD(OperatingConditions, member, kind, table, label)
inline constexpr FieldDesc kConditionFields[] = {
    VELMARK_WORD(range_min, FieldKind::kNumber, nullptr, "Range Min"),
    VELMARK_WORD(range_max, FieldKind::kNumber, nullptr, "Range Max"),
    VELMARK_WORD(y_axis_ref, FieldKind::kCheck, nullptr, "Y-Axis Ref."),
    VELMARK_WORD(y_min, FieldKind::kNumber, nullptr, "Y-Axis Min"),
    VELMARK_WORD(y_max, FieldKind::kNumber, nullptr, "Y-Axis Max"),
    VELMARK_WORD(frequency, FieldKind::kSlider, nullptr, "Frequency"),
    VELMARK_WORD(comflg_use, FieldKind::kCheck, nullptr, "COMFLG Use"),
    VELMARK_WORD(comflg_value, FieldKind::kNumber, nullptr, "COMFLG Value"),
    VELMARK_WORD(my_status, FieldKind::kChoice, kStatusTable, "My Status"),
    VELMARK_WORD(opp_status_1, FieldKind::kChoice, kStatusTable, "Opp. Status 1"),
    VELMARK_WORD(opp_status_2, FieldKind::kChoice, kOpponentStatus2Table, "Opp. Status 2"),
    VELMARK_WORD(attack_judgement, FieldKind::kCheck, nullptr, "Attack Judgement Occurance"),
    VELMARK_WORD(animation_type, FieldKind::kCheck, nullptr, "Animation Type"),
    VELMARK_WORD(animation_ani, FieldKind::kNumber, nullptr, "Ani"),
    VELMARK_WORD(animation_pat, FieldKind::kNumber, nullptr, "Pat"),
    field_table::ReservedWord("15", 15),
    VELMARK_WORD(my_health, FieldKind::kChoice, kHealthTable, "My Health"),
    VELMARK_WORD(opponent_in_hitstun, FieldKind::kCheck, nullptr, "Opponent in Hitstun"),
    VELMARK_WORD(action_type, FieldKind::kChoice, kActionTypeTable, "Action Type"),
    VELMARK_WORD(no_retry_frames, FieldKind::kNumber, nullptr, "Frames to not retry on failure"),
    VELMARK_WORD(at_com_level, FieldKind::kNumber, nullptr, "At COM Level"),
    VELMARK_WORD(gauge_status, FieldKind::kChoice, kGaugeTable, "Gauge Status"),
    field_table::ReservedWord("22", 22),
    field_table::ReservedWord("23", 23),
    field_table::ReservedWord("24", 24),
    VELMARK_WORD(weight, FieldKind::kSlider, nullptr, "Weight"),
    field_table::ReservedWord("26", 26),
    field_table::ReservedWord("27", 27),
    field_table::ReservedWord("28", 28),
    field_table::ReservedWord("29", 29),
    field_table::ReservedWord("30", 30),
    field_table::ReservedWord("31", 31),
    field_table::ReservedWord("32", 32),
};
#undef VELMARK_WORD
#undef VELMARK_FIELD

inline constexpr FlagDesc kFlagFields[] = {
    {FLAG_END, "FLAG_END", "End"},
    {FLAG_NOT_ENDED, "FLAG_NOT_ENDED", "Has not ended"},
    {FLAG_HIT_IMMEDIATELY_AFTER, "FLAG_HIT_IMMEDIATELY_AFTER", "Hit immediately after"},
    {FLAG_GUARD_OFFSET_BALANCE, "FLAG_GUARD_OFFSET_BALANCE", "Guard Offset Balance"},
    {FLAG_HOLD_BUTTON, "FLAG_HOLD_BUTTON", "Hold Button"},
    {FLAG_END_CLOSER_TO_ENEMY, "FLAG_END_CLOSER_TO_ENEMY", "End closer to enemy"},
    {FLAG_EXTRA_COMMAND, "FLAG_EXTRA_COMMAND", "Extra Command Flags"},
};

// The same tables as spans, for code that walks any of them.
std::span<const FieldDesc> FileFields();
std::span<const FieldDesc> RowFields();
// Entry w is word w.
std::span<const FieldDesc> ConditionFields();
std::span<const FlagDesc> FlagFields();

//-----------------------------------------------------------------------------
// [SECTION] The tables agree with the structures
//-----------------------------------------------------------------------------

namespace field_table {

// True when the fields cover every byte of a container of `size` bytes
// exactly once: nothing of the format is left out or described twice.
template <std::size_t N>
constexpr bool TilesContainer(const FieldDesc (&fields)[N], std::size_t size) {
    for (std::size_t byte = 0; byte < size; ++byte) {
        int covering = 0;
        for (const FieldDesc& f : fields) {
            const std::size_t span =
                static_cast<std::size_t>(f.size) *
                static_cast<std::size_t>(f.kind == FieldKind::kBytes ? 1 : f.count);
            if (byte >= f.offset && byte < f.offset + span)
                ++covering;
        }
        if (covering != 1)
            return false;
    }
    return true;
}

// The number a reserved field's key spells, or -1.
constexpr long KeyNumber(const char* key) {
    long n = 0;
    for (const char* c = key; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        n = 10 * n + (*c - '0');
    }
    return n;
}

// Entry w is word w, a signed 32-bit value; a reserved word is keyed by its
// number, a reserved area by its byte offset.
constexpr bool WordsInOrder() {
    for (int w = 0; w < kConditionWordCount; ++w) {
        const FieldDesc& f = kConditionFields[w];
        if (f.offset != 4 * static_cast<std::size_t>(w) || f.size != 4 || !f.is_signed)
            return false;
        if (f.reserved && KeyNumber(f.key) != w)
            return false;
    }
    return true;
}

template <std::size_t N>
constexpr bool ReservedKeyedByOffset(const FieldDesc (&fields)[N]) {
    for (const FieldDesc& f : fields) {
        if (f.reserved && KeyNumber(f.key) != static_cast<long>(f.offset))
            return false;
    }
    return true;
}

// No two controls go by one name: every label of a field or a flag differs
// from every other ("" aside).
constexpr bool LabelsAreDistinct() {
    std::string_view labels[std::size(kFileFields) + std::size(kRowFields) +
                            std::size(kConditionFields) + std::size(kFlagFields)] = {};
    std::size_t n = 0;
    for (const FieldDesc& f : kFileFields)
        labels[n++] = f.label;
    for (const FieldDesc& f : kRowFields)
        labels[n++] = f.label;
    for (const FieldDesc& f : kConditionFields)
        labels[n++] = f.label;
    for (const FlagDesc& f : kFlagFields)
        labels[n++] = f.label;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (!labels[i].empty() && labels[i] == labels[j])
                return false;
        }
    }
    return true;
}

constexpr bool FlagsAreTheKnownBits() {
    std::uint32_t all = 0;
    for (const FlagDesc& flag : kFlagFields) {
        if (flag.mask == 0 || (flag.mask & (flag.mask - 1)) != 0 || (all & flag.mask) != 0)
            return false;
        all |= flag.mask;
    }
    return all == kKnownFlags;
}

}  // namespace field_table

static_assert(field_table::TilesContainer(kFileFields, offsetof(PatternFile, patterns)),
              "the file's own fields must cover the bytes before the patterns exactly once");
static_assert(field_table::TilesContainer(kRowFields, sizeof(CommandRecord)),
              "the row fields must cover every byte of a CommandRecord exactly once");
static_assert(std::size(kConditionFields) == kConditionWordCount &&
                  field_table::TilesContainer(kConditionFields, sizeof(OperatingConditions)),
              "the condition fields must cover every word of OperatingConditions exactly once");
static_assert(field_table::WordsInOrder(),
              "entry w of the condition table must describe word w, a reserved one keyed w");
static_assert(field_table::ReservedKeyedByOffset(kFileFields) &&
                  field_table::ReservedKeyedByOffset(kRowFields),
              "a reserved area is keyed by its byte offset");
static_assert(field_table::FlagsAreTheKnownBits(),
              "the flag table must name each of the seven known bits once");
static_assert(field_table::LabelsAreDistinct(),
              "two fields or flags go by one label, so a screen reader could not tell them apart");
static_assert(kRowFields[2].count == kParamCount && kRowFields[2].size == 2 &&
                  kRowFields[2].is_signed,
              "params: ten signed 16-bit values");

//-----------------------------------------------------------------------------
// [SECTION] Finding a field at compile time
//-----------------------------------------------------------------------------

namespace field_table {
// Thrown only during constant evaluation: a key that names no field is a
// compile error there.
struct NoSuchField {};
}  // namespace field_table

// The index in kFileFields of the field with this JSON key.
consteval int FileField(std::string_view key) {
    for (std::size_t i = 0; i < std::size(kFileFields); ++i) {
        if (key == kFileFields[i].key)
            return static_cast<int>(i);
    }
    throw field_table::NoSuchField{};
}

// The index in kRowFields of the field with this JSON key.
consteval int RowField(std::string_view key) {
    for (std::size_t i = 0; i < std::size(kRowFields); ++i) {
        if (key == kRowFields[i].key)
            return static_cast<int>(i);
    }
    throw field_table::NoSuchField{};
}

// The word (the index in kConditionFields) of the field with this JSON key.
consteval int ConditionWord(std::string_view key) {
    for (int w = 0; w < kConditionWordCount; ++w) {
        if (key == kConditionFields[w].key)
            return w;
    }
    throw field_table::NoSuchField{};
}

//-----------------------------------------------------------------------------
// [SECTION] Reading and writing values
//-----------------------------------------------------------------------------

// The smallest and largest value a field of this width can hold.
std::int64_t MinValue(const FieldDesc& field);
std::int64_t MaxValue(const FieldDesc& field);

// Value `element` (0..count-1) of a field that is not kBytes, sign-extended
// or zero-extended as the field says.
std::int64_t ReadValue(std::span<const std::byte> container, const FieldDesc& field, int element);

// Stores the low `size` bytes of `value`: a wider value wraps into the
// field's width, as the editor's stores do.
void WriteValue(std::span<std::byte> container, const FieldDesc& field, int element,
                std::int64_t value);

// The raw bytes of a field (all its elements).
std::span<const std::byte> FieldBytes(std::span<const std::byte> container, const FieldDesc& field);

// True when every byte of the field (all its elements) is zero.
bool FieldIsZero(std::span<const std::byte> container, const FieldDesc& field);

// The bytes of one row or one block of conditions, as containers.
std::span<const std::byte> BytesOf(const CommandRecord& row);
std::span<std::byte> BytesOf(CommandRecord& row);
std::span<const std::byte> BytesOf(const OperatingConditions& conditions);
std::span<std::byte> BytesOf(OperatingConditions& conditions);

}  // namespace velmark
