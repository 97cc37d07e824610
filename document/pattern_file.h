// The pattern document: the in-memory image of a pattern file (".cpf").
//
// The structures below ARE the file format: a file is read by copying its
// bytes over a PatternFile and written by writing the PatternFile out whole.
// Every size and offset is checked at compile time; the image is only valid
// on a little-endian host, which the build checks too. What each field is
// (kind, JSON key, choice table, label) is said once, in field_table.h.
//
// Index
//   [SECTION] Command rows and flag bits
//   [SECTION] Operating conditions
//   [SECTION] Patterns, names, the whole file
//   [SECTION] Whole-document operations
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmark {

static_assert(std::endian::native == std::endian::little,
              "the pattern image is the file byte for byte: a little-endian host is required");

inline constexpr int kPatternCount = 100;
inline constexpr int kRowCount = 40;
inline constexpr int kParamCount = 10;
inline constexpr int kNameSize = 40;
inline constexpr int kConditionWordCount = 33;

//-----------------------------------------------------------------------------
// [SECTION] Command rows and flag bits
//-----------------------------------------------------------------------------

inline constexpr std::uint32_t FLAG_END = 0x00000001;
inline constexpr std::uint32_t FLAG_NOT_ENDED = 0x00000002;
inline constexpr std::uint32_t FLAG_HIT_IMMEDIATELY_AFTER = 0x00000004;
inline constexpr std::uint32_t FLAG_GUARD_OFFSET_BALANCE = 0x00000008;
inline constexpr std::uint32_t FLAG_HOLD_BUTTON = 0x00000010;
inline constexpr std::uint32_t FLAG_END_CLOSER_TO_ENEMY = 0x00000020;
inline constexpr std::uint32_t FLAG_EXTRA_COMMAND = 0x80000000;
// The seven bits the editor knows; storing a row from the form clears the rest.
inline constexpr std::uint32_t kKnownFlags =
    FLAG_END | FLAG_NOT_ENDED | FLAG_HIT_IMMEDIATELY_AFTER | FLAG_GUARD_OFFSET_BALANCE |
    FLAG_HOLD_BUTTON | FLAG_END_CLOSER_TO_ENEMY | FLAG_EXTRA_COMMAND;

// Type code 16 names a numbered special command whose number is params[2].
inline constexpr std::uint8_t kTypeSpecial = 16;
inline constexpr int kSpecialNumberParam = 2;

struct CommandRecord {
    std::uint8_t type;  // index into the Type table
    std::uint8_t reserved_1;
    std::int16_t params[kParamCount];  // the editor shows params[0..4]
    std::uint8_t reserved_22[2];
    std::uint32_t flags;
    std::uint8_t reserved_28[4];
    std::uint8_t dpad;  // index into the D-pad table
    std::uint8_t extra_value;
    std::uint8_t reserved_34[10];
};

static_assert(sizeof(CommandRecord) == 44);
static_assert(offsetof(CommandRecord, type) == 0);
static_assert(offsetof(CommandRecord, reserved_1) == 1);
static_assert(offsetof(CommandRecord, params) == 2);
static_assert(offsetof(CommandRecord, reserved_22) == 22);
static_assert(offsetof(CommandRecord, flags) == 24);
static_assert(offsetof(CommandRecord, reserved_28) == 28);
static_assert(offsetof(CommandRecord, dpad) == 32);
static_assert(offsetof(CommandRecord, extra_value) == 33);
static_assert(offsetof(CommandRecord, reserved_34) == 34);

//-----------------------------------------------------------------------------
// [SECTION] Operating conditions
//-----------------------------------------------------------------------------

// 33 words of 32 bits. Check-box words hold 0 or 1, choice words an index
// (or -1 for "no selection"), the two sliders 0..100.
struct OperatingConditions {
    std::int32_t range_min;            // word 0
    std::int32_t range_max;            // word 1
    std::int32_t y_axis_ref;           // word 2, check
    std::int32_t y_min;                // word 3
    std::int32_t y_max;                // word 4
    std::int32_t frequency;            // word 5, slider
    std::int32_t comflg_use;           // word 6, check
    std::int32_t comflg_value;         // word 7
    std::int32_t my_status;            // word 8, Status
    std::int32_t opp_status_1;         // word 9, Status
    std::int32_t opp_status_2;         // word 10, Opponent status 2
    std::int32_t attack_judgement;     // word 11, check
    std::int32_t animation_type;       // word 12, check
    std::int32_t animation_ani;        // word 13
    std::int32_t animation_pat;        // word 14
    std::int32_t reserved_15;          // word 15
    std::int32_t my_health;            // word 16, Health
    std::int32_t opponent_in_hitstun;  // word 17, check
    std::int32_t action_type;          // word 18, Action type
    std::int32_t no_retry_frames;      // word 19
    std::int32_t at_com_level;         // word 20
    std::int32_t gauge_status;         // word 21, Gauge
    std::int32_t reserved_22[3];       // words 22..24
    std::int32_t weight;               // word 25, slider
    std::int32_t reserved_26[7];       // words 26..32
};

static_assert(sizeof(OperatingConditions) == 132);
#define VELMARK_WORD(field, w) static_assert(offsetof(OperatingConditions, field) == 4 * (w))
VELMARK_WORD(range_min, 0);
VELMARK_WORD(range_max, 1);
VELMARK_WORD(y_axis_ref, 2);
VELMARK_WORD(y_min, 3);
VELMARK_WORD(y_max, 4);
VELMARK_WORD(frequency, 5);
VELMARK_WORD(comflg_use, 6);
VELMARK_WORD(comflg_value, 7);
VELMARK_WORD(my_status, 8);
VELMARK_WORD(opp_status_1, 9);
VELMARK_WORD(opp_status_2, 10);
VELMARK_WORD(attack_judgement, 11);
VELMARK_WORD(animation_type, 12);
VELMARK_WORD(animation_ani, 13);
VELMARK_WORD(animation_pat, 14);
VELMARK_WORD(reserved_15, 15);
VELMARK_WORD(my_health, 16);
VELMARK_WORD(opponent_in_hitstun, 17);
VELMARK_WORD(action_type, 18);
VELMARK_WORD(no_retry_frames, 19);
VELMARK_WORD(at_com_level, 20);
VELMARK_WORD(gauge_status, 21);
VELMARK_WORD(reserved_22, 22);
VELMARK_WORD(weight, 25);
VELMARK_WORD(reserved_26, 26);
#undef VELMARK_WORD

// Word access by number (0..32), for tables that name a word by its index.
std::int32_t GetConditionWord(const OperatingConditions& conditions, int word);
void SetConditionWord(OperatingConditions& conditions, int word, std::int32_t value);

//-----------------------------------------------------------------------------
// [SECTION] Patterns, names, the whole file
//-----------------------------------------------------------------------------

struct Pattern {
    CommandRecord rows[kRowCount];
    OperatingConditions conditions;
};
static_assert(sizeof(Pattern) == 1892);
static_assert(sizeof(Pattern) == 43 * sizeof(CommandRecord));
static_assert(offsetof(Pattern, conditions) == 1760);

// An 8-bit ANSI string, NUL-terminated inside the field when written by the
// editor. The bytes after the NUL are kept as they are. A file written
// elsewhere may hold no NUL at all: never read past the 40 bytes.
struct PatternName {
    char text[kNameSize];
};
static_assert(sizeof(PatternName) == 40);

struct PatternFile {
    std::uint32_t guard_percent;
    std::uint8_t reserved_4[184];
    Pattern patterns[kPatternCount];
    PatternName names[kPatternCount];
};

inline constexpr std::size_t kPatternFileSize = 193388;
static_assert(sizeof(PatternFile) == kPatternFileSize);
static_assert(offsetof(PatternFile, guard_percent) == 0);
static_assert(offsetof(PatternFile, reserved_4) == 4);
static_assert(offsetof(PatternFile, patterns) == 188);
static_assert(offsetof(PatternFile, names) == 189388);
static_assert(offsetof(PatternFile, names) + sizeof(PatternName) * kPatternCount ==
              kPatternFileSize);

//-----------------------------------------------------------------------------
// [SECTION] Whole-document operations
//-----------------------------------------------------------------------------

// Sets all 193,388 bytes to zero.
void Clear(PatternFile& file);

// Copies the first min(size, 193,388) bytes of `data` over the start of the
// image; the rest of the image keeps its bytes. Bytes past the image are
// ignored, never stored. Returns the number of bytes placed.
std::size_t ReplaceFromBytes(PatternFile& file, const void* data, std::size_t size);

// The image, which is the file's content byte for byte.
std::span<const std::byte, kPatternFileSize> ImageBytes(const PatternFile& file);

// Whether `bytes` are exactly the image of `file`. The editor asks after
// every user action, so this compares many bytes at a time.
bool ImageEquals(const PatternFile& file, std::span<const std::byte> bytes);

// Length of a name up to its first NUL, never more than 40.
std::size_t NameLength(const PatternName& name);

// True when the 40 bytes hold a NUL.
bool NameIsTerminated(const PatternName& name);

}  // namespace velmark
