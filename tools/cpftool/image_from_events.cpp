#include "tools/cpftool/image_from_events.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/choice_tables.h"
#include "document/field_table.h"
#include "platform/kernel/code_pages.h"
#include "tools/cpftool/json_keys.h"
#include "tools/cpftool/located_json.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

// Index
//   [SECTION] Values into fields
//   [SECTION] The filler
//   [SECTION] Entry

namespace velmark::cpftool {
namespace {

using namespace json_keys;

//-----------------------------------------------------------------------------
// [SECTION] Values into fields
//-----------------------------------------------------------------------------

// One scalar as the parser gave it. A number beyond int64 is no integer
// here; the refusing build refuses it too.
struct Scalar {
    enum Kind { kInteger, kBoolean, kString } kind;
    std::int64_t integer = 0;
    bool boolean = false;
    const std::string* string = nullptr;
};

bool InRange(const FieldDesc& field, std::int64_t value) {
    return value >= MinValue(field) && value <= MaxValue(field);
}

// Stores value `element` of `field`: false where the refusing build would
// refuse it or read it by a form this reader leaves to that build.
bool StoreScalar(const FieldDesc& field, int element, const Scalar& value,
                 std::span<std::byte> container) {
    std::int64_t number = 0;
    switch (field.kind) {
        case FieldKind::kBytes: {
            std::size_t got = 0;
            return value.kind == Scalar::kString &&
                   ReadHexBytes(*value.string, container.subspan(field.offset, field.size), got) ==
                       HexReading::kHexRead;
        }
        case FieldKind::kChoice:
            if (value.kind == Scalar::kString) {
                if (value.string->find('\0') != std::string::npos)
                    return false;
                number = ChoiceCode(*field.table, value.string->c_str());
                if (number < 0)
                    return false;
            } else if (value.kind == Scalar::kInteger && InRange(field, value.integer)) {
                number = value.integer;
            } else {
                return false;
            }
            break;
        case FieldKind::kCheck:
            if (value.kind == Scalar::kBoolean) {
                number = value.boolean ? 1 : 0;
                break;
            }
            [[fallthrough]];
        case FieldKind::kNumber:
        case FieldKind::kSlider:
            if (value.kind != Scalar::kInteger || !InRange(field, value.integer))
                return false;
            number = value.integer;
            break;
        case FieldKind::kFlags:
            return false;  // a list, or the older object form
    }
    WriteValue(container, field, element, number);
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] The filler
//-----------------------------------------------------------------------------

// Members that are no field of the table, each a bit of Frame::seen above
// the fields' own (a container has at most 33 fields).
enum Special : int {
    kNoMember = -1,
    kCodePage = 48,
    kPatterns,
    kReserved,
    kPosition,  // "index" of a pattern, "row" of a row
    kName,
    kNameBytes,
    kRows,
    kConditions,
};

// Receives the parser's events; every handler returns false to decline,
// which stops the parser at once.
class EventFiller {
  public:
    EventFiller(PatternFile& file, int code_page) : file_(file), code_page_(code_page) {}

    bool finished() const { return finished_; }

    bool null() { return false; }
    bool boolean(bool value) { return Take({Scalar::kBoolean, 0, value}); }
    bool number_integer(Json::number_integer_t value) { return Take({Scalar::kInteger, value}); }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        return Take({Scalar::kInteger, static_cast<std::int64_t>(value)});
    }
    bool number_float(Json::number_float_t, const std::string&) { return false; }
    bool string(Json::string_t& value) { return Take({Scalar::kString, 0, false, &value}); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return OpenObject(); }
    bool start_array(std::size_t) { return OpenArray(); }
    bool end_object() { return CloseObject(); }
    bool end_array() { return CloseArray(); }
    bool key(Json::string_t& key) { return Key(key); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

  private:
    enum class Kind {
        kRoot,            // the file's fields, "code_page", "patterns", "reserved"
        kReservedObject,  // the "reserved" member of a root, row or conditions
        kPatterns,        // the array of patterns
        kPattern,         // "index", "name", "name_bytes", "rows", "conditions"
        kRows,            // the array of a pattern's rows
        kRow,             // a row's fields, "row", "reserved"
        kConditions,      // the fields of the conditions, "reserved"
        kValues,          // the values of a field of several (params)
        kFlagList,        // flag names
    };

    struct Frame {
        Kind kind;
        std::span<const FieldDesc> fields = {};  // of the object, or of the member being read
        std::span<std::byte> container = {};
        std::uint64_t seen = 0;  // fields by index, and Specials
        int member = kNoMember;  // field index or Special whose value comes next
        int count = 0;           // elements read, of an array
        std::uint32_t flags = 0;
    };

    static bool Seen(const Frame& frame, int bit) { return (frame.seen >> bit) & 1; }

    // Marks member `bit` seen and makes it the one whose value comes next;
    // false for a key given twice.
    static bool Expect(Frame& frame, int bit) {
        if (Seen(frame, bit))
            return false;
        frame.seen |= std::uint64_t{1} << bit;
        frame.member = bit;
        return true;
    }

    // The field of `frame` keyed `key`, among the reserved ones or the others.
    static int FieldIndex(const Frame& frame, const std::string& key, bool reserved) {
        for (std::size_t i = 0; i < frame.fields.size(); ++i) {
            if (frame.fields[i].reserved == reserved && key == frame.fields[i].key)
                return static_cast<int>(i);
        }
        return kNoMember;
    }

    bool Key(const std::string& key) {
        Frame& top = stack_.back();
        int member = kNoMember;
        switch (top.kind) {
            case Kind::kRoot:
                member = key == kCodePageKey   ? kCodePage
                         : key == kPatternsKey ? kPatterns
                         : key == kReservedKey ? kReserved
                                               : FieldIndex(top, key, false);
                // A code page after the patterns would change how their
                // names read; the refusing build sorts that out.
                if (member == kCodePage && Seen(top, kPatterns))
                    return false;
                break;
            case Kind::kRow:
                member = key == kRowKey        ? kPosition
                         : key == kReservedKey ? kReserved
                                               : FieldIndex(top, key, false);
                break;
            case Kind::kConditions:
                member = key == kReservedKey ? kReserved : FieldIndex(top, key, false);
                break;
            case Kind::kReservedObject:
                member = FieldIndex(top, key, true);
                break;
            case Kind::kPattern:
                member = key == kIndexKey        ? kPosition
                         : key == kNameKey       ? kName
                         : key == kNameBytesKey  ? kNameBytes
                         : key == kRowsKey       ? kRows
                         : key == kConditionsKey ? kConditions
                                                 : kNoMember;
                break;
            default:
                break;
        }
        return member != kNoMember && Expect(top, member);
    }

    // A position ("index", "row") must be the entry's own.
    bool TakePosition(const Scalar& value, int expected) {
        return value.kind == Scalar::kInteger && value.integer == expected;
    }

    bool Take(const Scalar& value) {
        if (stack_.empty())
            return false;
        Frame& top = stack_.back();
        const int member = std::exchange(top.member, kNoMember);
        switch (top.kind) {
            case Kind::kValues: {
                const FieldDesc& field = top.fields.front();
                return top.count < field.count &&
                       StoreScalar(field, top.count++, value, top.container);
            }
            case Kind::kFlagList: {
                const std::uint32_t mask =
                    value.kind == Scalar::kString ? FlagWordMask(*value.string) : 0;
                top.flags |= mask;
                return mask != 0;
            }
            case Kind::kPattern:
                if (member == kPosition)
                    return TakePosition(value, pattern_);
                if (value.kind != Scalar::kString)
                    return false;
                if (member == kName) {
                    name_text_ = *value.string;
                    return true;
                }
                if (member == kNameBytes) {
                    std::size_t got = 0;
                    return ReadHexBytes(
                               *value.string,
                               std::as_writable_bytes(std::span(file_.names[pattern_].text)),
                               got) == HexReading::kHexRead;
                }
                return false;
            case Kind::kRoot:
                if (member == kCodePage) {
                    if (value.kind != Scalar::kInteger || !IsAcceptedCodePage(value.integer))
                        return false;
                    code_page_ = static_cast<int>(value.integer);
                    return true;
                }
                break;
            case Kind::kRow:
                if (member == kPosition)
                    return TakePosition(value, row_);
                break;
            default:
                break;
        }
        if (member < 0 || member >= static_cast<int>(top.fields.size()))
            return false;
        const FieldDesc& field = top.fields[static_cast<std::size_t>(member)];
        return field.count == 1 && StoreScalar(field, 0, value, top.container);
    }

    bool OpenObject() {
        if (stack_.empty()) {
            stack_.push_back({Kind::kRoot, FileFields(), FileBytes(file_)});
            return true;
        }
        Frame& top = stack_.back();
        switch (top.kind) {
            case Kind::kPatterns:
                if (top.count == kPatternCount)
                    return false;
                pattern_ = top.count++;
                name_text_.reset();
                stack_.push_back({Kind::kPattern});
                return true;
            case Kind::kRows:
                if (top.count == kRowCount)
                    return false;
                row_ = top.count++;
                stack_.push_back({Kind::kRow, RowFields(), RowBytes(file_, pattern_, row_)});
                return true;
            case Kind::kPattern:
                if (top.member != kConditions)
                    return false;
                stack_.push_back(
                    {Kind::kConditions, ConditionFields(), ConditionBytes(file_, pattern_)});
                return true;
            case Kind::kRoot:
            case Kind::kRow:
            case Kind::kConditions:
                if (top.member != kReserved)
                    return false;
                stack_.push_back({Kind::kReservedObject, top.fields, top.container});
                return true;
            default:
                return false;
        }
    }

    bool OpenArray() {
        if (stack_.empty())
            return false;
        Frame& top = stack_.back();
        if (top.kind == Kind::kRoot && top.member == kPatterns) {
            stack_.push_back({Kind::kPatterns});
            return true;
        }
        if (top.kind == Kind::kPattern && top.member == kRows) {
            stack_.push_back({Kind::kRows});
            return true;
        }
        const bool of_fields = top.kind == Kind::kRoot || top.kind == Kind::kRow ||
                               top.kind == Kind::kConditions || top.kind == Kind::kReservedObject;
        if (!of_fields || top.member < 0 || top.member >= static_cast<int>(top.fields.size()))
            return false;
        const FieldDesc& field = top.fields[static_cast<std::size_t>(top.member)];
        if (field.kind == FieldKind::kFlags) {
            stack_.push_back({Kind::kFlagList, std::span(&field, 1), top.container});
            return true;
        }
        if (field.count > 1 && field.kind != FieldKind::kBytes) {
            stack_.push_back({Kind::kValues, std::span(&field, 1), top.container});
            return true;
        }
        return false;
    }

    // True when every field that is not reserved was given.
    static bool AllFieldsSeen(const Frame& frame) {
        for (std::size_t i = 0; i < frame.fields.size(); ++i) {
            if (!frame.fields[i].reserved && !Seen(frame, static_cast<int>(i)))
                return false;
        }
        return true;
    }

    // The name of the pattern just closed, as the refusing build reads it:
    // the text alone, or the bytes, which a text given beside them must
    // match.
    bool TakeName() {
        PatternName& name = file_.names[pattern_];
        const bool has_bytes = Seen(stack_.back(), kNameBytes);
        if (!name_text_)
            return has_bytes;
        if (has_bytes)
            return *name_text_ == NameText(name, code_page_);
        std::string why;
        const auto encoded = NameTextToName(*name_text_, code_page_, why);
        if (!encoded)
            return false;
        name = *encoded;
        return true;
    }

    bool CloseObject() {
        const Frame& top = stack_.back();
        bool whole = true;
        switch (top.kind) {
            case Kind::kRoot:
                whole = AllFieldsSeen(top) && Seen(top, kPatterns);
                finished_ = whole;
                break;
            case Kind::kRow:
            case Kind::kConditions:
                whole = AllFieldsSeen(top);
                break;
            case Kind::kPattern:
                whole = Seen(top, kRows) && Seen(top, kConditions) && TakeName();
                break;
            default:
                break;
        }
        stack_.pop_back();
        if (!stack_.empty())
            stack_.back().member = kNoMember;
        return whole;
    }

    bool CloseArray() {
        const Frame top = stack_.back();
        stack_.pop_back();
        stack_.back().member = kNoMember;
        switch (top.kind) {
            case Kind::kPatterns:
                return top.count == kPatternCount;
            case Kind::kRows:
                return top.count == kRowCount;
            case Kind::kValues:
                return top.count == top.fields.front().count;
            case Kind::kFlagList:
                WriteValue(top.container, top.fields.front(), 0, top.flags);
                return true;
            default:
                return false;
        }
    }

    PatternFile& file_;
    int code_page_;
    std::vector<Frame> stack_;
    int pattern_ = 0;
    int row_ = 0;
    std::optional<std::string> name_text_;  // of the pattern being read
    bool finished_ = false;
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry
//-----------------------------------------------------------------------------

bool FillImageFromEvents(std::string_view text, PatternFile& file, int code_page) {
    // The parser takes a NUL byte for the end of the text; the refusing
    // build says so.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr)
        return false;
    EventFiller filler(file, code_page);
    return Json::sax_parse(text.data(), text.data() + text.size(), &filler) && filler.finished();
}

}  // namespace velmark::cpftool
