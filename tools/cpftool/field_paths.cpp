/*
 * Turns the command line's text paths, values and conditions into FieldPath, FieldValue and
 * FieldCondition, and maps matched spots back to JSON paths and values. ParseFieldPath takes an
 * optional patterns[CHOICE] segment, then ParsePatternPart picks the name, rows[CHOICE] or
 * conditions, and ParseField finds the field in that level's FieldDesc table and chooses its
 * elements. Every choice comes back ascending and without repeats, which Chosen's binary search
 * relies on. Values pass through ReadFieldValue, the reader build uses, into a scratch container,
 * so a value is accepted here just where the JSON would accept it. A condition pairs such a path
 * and value with an operator, and ValuesMeeting lists the spots of a pattern or row where it
 * holds.
 */
#include "tools/cpftool/field_paths.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "tools/cpftool/check.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/located_json.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

// Index
//   [SECTION] Paths
//   [SECTION] Values
//   [SECTION] Conditions

namespace velmark::cpftool {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

constexpr std::string_view kPatterns = "patterns";
// Keys as the JSON format spells them, matched whole against path segments.
constexpr std::string_view kRows = "rows";
constexpr std::string_view kConditions = "conditions";
constexpr std::string_view kName = "name";
// Ends in a dot, so "reserved.22" loses the whole prefix and leaves the key "22".
constexpr std::string_view kReserved = "reserved.";

// Indices 0 to count - 1 in order; a count of 0 gives an empty list.
std::vector<int> AllUpTo(int count) {
    std::vector<int> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        all[static_cast<std::size_t>(i)] = i;
    return all;
}

// At most four digits, so stoi cannot overflow and every result lies in 0 to 9999; an empty text,
// a sign or a space gives nullopt.
std::optional<int> Number(std::string_view digits) {
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(std::string(digits));
}

// "*", "3", "10-19", "0,2,5-7" of `count` entries, in order, each once.
Result<std::vector<int>> ParseChoice(std::string_view choice, int count, std::string_view what) {
    // "*" must stand alone; "*,3" fails as a number below.
    if (choice == "*")
        return AllUpTo(count);
    // Marks by flag so that repeats and overlaps collapse and the result is ascending whatever
    // order was given: "5,0-2,1" gives 0, 1, 2, 5.
    std::vector<bool> chosen(static_cast<std::size_t>(count));
    // The message's valid span, e.g. "0 to 9" for a count of 10.
    const std::string range = "0 to " + std::to_string(count - 1);
    while (true) {
        const std::size_t comma = choice.find(',');
        const std::string_view part = choice.substr(0, comma);
        const std::size_t dash = part.find('-');
        const auto from = Number(part.substr(0, dash));
        // Without a dash the one number is both ends: "3" gives from = to = 3; "3-" and "-3" leave
        // an empty side and fail.
        const auto to = dash == std::string_view::npos ? from : Number(part.substr(dash + 1));
        // Built by appending: GCC 12 warns, wrongly, of an overlapping copy
        // in "[" + std::string(...).
        std::string message = "[";
        // Also catches empty parts from ",," or a trailing comma, since Number refuses empty text;
        // "7-5" fails as from > to.
        if (!from || !to || *from > *to) {
            message.append(choice).append("]: expected *, a number, A-B or a list of them ");
            return Failure{message.append("separated by commas, for ").append(what) + " " + range};
        }
        // Only the upper end needs a bound: Number gives no negatives and from <= to here.
        if (*to >= count) {
            message.append(part).append("]: there are ").append(what);
            return Failure{message + " " + range};
        }
        for (int i = *from; i <= *to; ++i)
            chosen[static_cast<std::size_t>(i)] = true;
        if (comma == std::string_view::npos)
            break;
        // Drops the part and its comma; the loop ends only after the part with no comma after it.
        choice.remove_prefix(comma + 1);
    }
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) {
        if (chosen[static_cast<std::size_t>(i)])
            indices.push_back(i);
    }
    return indices;
}

// Takes "KEY" or "KEY[CHOICE]" off the front of `rest` (up to the next dot
// outside brackets); `choice` is empty without brackets.
bool TakeSegment(std::string_view& rest, std::string_view& key, std::string_view& choice) {
    // Brackets count only when '[' comes before the first dot: "rows[0-3].type" gives key "rows",
    // choice "0-3" and leaves "type".
    const std::size_t open = rest.find('[');
    const std::size_t dot = rest.find('.');
    if (open != std::string_view::npos && (dot == std::string_view::npos || open < dot)) {
        const std::size_t close = rest.find(']', open);
        // Empty brackets are refused, as is anything but a dot right after ']', as in "rows[1]x".
        if (close == std::string_view::npos || close == open + 1)
            return false;
        key = rest.substr(0, open);
        choice = rest.substr(open + 1, close - open - 1);
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest[0] != '.')
            return false;
    } else {
        // No bracket before the dot: "conditions.range_min" gives key "conditions" and leaves
        // "range_min". "reserved.22" would split here too, which is why callers test the reserved
        // prefix first.
        key = rest.substr(0, dot);
        choice = {};
        rest.remove_prefix(dot == std::string_view::npos ? rest.size() : dot);
    }
    // Drops the dot, so `rest` starts at the next key.
    if (!rest.empty())
        rest.remove_prefix(1);
    return true;
}

// Keys as a path writes them, reserved ones with their prefix, for the lists in failure messages.
std::string KeyList(std::span<const FieldDesc> fields) {
    std::string list;
    for (const FieldDesc& field : fields) {
        if (!list.empty())
            list += ", ";
        list += field.reserved ? std::string(kReserved) + field.key : field.key;
    }
    return list;
}

// The field keyed `key` ("type", "reserved.22") among `fields`.
const FieldDesc* FindField(std::span<const FieldDesc> fields, std::string_view key) {
    // A reserved field matches only with the prefix and any other only without, so "22" alone or
    // "reserved.type" finds nothing.
    const bool reserved = key.starts_with(kReserved);
    if (reserved)
        key.remove_prefix(kReserved.size());
    for (const FieldDesc& field : fields) {
        if (field.reserved == reserved && key == field.key)
            return &field;
    }
    return nullptr;
}

// The name has no FieldDesc table; an empty span makes any lookup at that level find nothing.
std::span<const FieldDesc> LevelFields(FieldLevel level) {
    switch (level) {
        case FieldLevel::kFile:
            return FileFields();
        case FieldLevel::kRow:
            return RowFields();
        case FieldLevel::kConditions:
            return ConditionFields();
        case FieldLevel::kName:
            break;
    }
    return {};
}

// Reads the field at the end of a path, "params[2]" or "reserved.22", into
// `path`.
Result<void> ParseField(std::string_view rest, FieldPath& path) {
    // A reserved key is taken whole, its dot included, and so cannot carry a choice:
    // "reserved.22[1]" looks for the key "22[1]" and fails.
    const auto fields = LevelFields(path.level);
    std::string_view key = rest;
    std::string_view choice;
    if (!rest.starts_with(kReserved) && !TakeSegment(rest, key, choice))
        return Failure{path.text + ": malformed path"};
    // Something left after one segment means a deeper path, as in "type.x", which no field has.
    if (!rest.starts_with(kReserved) && !rest.empty())
        return Failure{path.text + ": nothing goes after " + std::string(key)};
    path.field = FindField(fields, key);
    if (!path.field) {
        return Failure{path.text + ": no field \"" + std::string(key) + "\" here; the fields are " +
                       KeyList(fields)};
    }
    // No brackets choose every element; a byte area is one value as a whole, so only element 0, as
    // FieldValueToJson writes the whole area.
    if (choice.empty()) {
        path.elements = AllUpTo(path.field->kind == FieldKind::kBytes ? 1 : path.field->count);
        return {};
    }
    // A single-value field refuses brackets of any kind, even "[0]" or "[*]".
    if (path.field->count == 1)
        return Failure{path.text + ": " + std::string(key) + " holds one value, not a list"};
    // The key names the list in messages: with ten elements, "params[12]" fails with "[12]: there
    // are params 0 to 9".
    auto elements = ParseChoice(choice, path.field->count, std::string(key));
    if (!elements)
        return Failure{path.text + ": " + elements.error()};
    path.elements = std::move(*elements);
    return {};
}

// Reads what follows "patterns[...]." (or, relative, what stands for it).
Result<void> ParsePatternPart(std::string_view rest, FieldPath& path, bool relative) {
    // Only the exact text "name"; "name[0]" or "name.x" fall through and fail as unknown keys.
    if (rest == kName) {
        path.level = FieldLevel::kName;
        return {};
    }
    std::string_view key;
    std::string_view choice;
    std::string_view after = rest;
    if (!TakeSegment(after, key, choice))
        return Failure{path.text + ": malformed path"};
    // Rows must be chosen in brackets, relative or not.
    if (key == kRows) {
        path.level = FieldLevel::kRow;
        if (choice.empty())
            return Failure{path.text + ": give the rows as rows[N], [A-B] or [*]"};
        auto rows = ParseChoice(choice, kRowCount, "rows");
        if (!rows)
            return Failure{path.text + ": " + rows.error()};
        path.rows = std::move(*rows);
        return ParseField(after, path);
    }
    // "conditions" takes no brackets; "conditions[0]" falls through to the checks below.
    if (key == kConditions && choice.empty()) {
        path.level = FieldLevel::kConditions;
        return ParseField(after, path);
    }
    // An absolute path must spell out name, rows[...] or conditions.
    if (!relative) {
        return Failure{path.text + ": a pattern holds name, rows[N] and conditions, not \"" +
                       std::string(key) + "\""};
    }
    // A bare key: a row's field, else a condition.
    for (const FieldLevel level : {FieldLevel::kRow, FieldLevel::kConditions}) {
        // The key is cut at '[' so that "params[2]" looks up "params"; the rows table is tried
        // first, so a key both tables have is taken as the row's.
        std::string_view field_key = rest.substr(0, rest.find('['));
        if (FindField(LevelFields(level), field_key)) {
            path.level = level;
            // A bare row field stands for every row, as rows[*] would.
            if (level == FieldLevel::kRow)
                path.rows = AllUpTo(kRowCount);
            return ParseField(rest, path);
        }
    }
    // Lists every key a relative path may begin with, since the bare key matched none of them.
    return Failure{path.text + ": no field \"" + std::string(key) + "\"; a row's fields are " +
                   KeyList(RowFields()) + "; the conditions' " + KeyList(ConditionFields()) +
                   "; the file's " + KeyList(FileFields()) + "; and name"};
}

}  // namespace

// The text is kept on the path first so that every failure below can quote it whole.
Result<FieldPath> ParseFieldPath(std::string_view text, bool relative) {
    FieldPath path;
    path.text = std::string(text);
    if (text.empty())
        return Failure{"an empty path names no field"};
    std::string_view after = text;
    std::string_view key;
    std::string_view choice;
    const bool segment = TakeSegment(after, key, choice);
    std::string_view rest = text;
    // "patterns" needs a choice; with one, the rest of the text is read as the chosen patterns'
    // part.
    if (segment && key == kPatterns) {
        if (choice.empty())
            return Failure{path.text + ": give the patterns as patterns[N], [A-B] or [*]"};
        auto patterns = ParseChoice(choice, kPatternCount, "patterns");
        if (!patterns)
            return Failure{path.text + ": " + patterns.error()};
        path.patterns = std::move(*patterns);
        rest = after;
    } else {
        // Without patterns[...] every pattern is chosen, so for a relative condition the pattern
        // being tested is always among them.
        path.patterns = AllUpTo(kPatternCount);
        // Where the path starts with a field of the file, as in the JSON.
        // Relative, a key that a row or the conditions also have is theirs.
        const std::string_view field_key = text.substr(0, text.find('['));
        // Only relative paths reach into patterns here; an absolute "type" is looked up among the
        // file's fields and refused unless the file has it.
        const bool in_pattern = relative && (key == kRows || key == kConditions || text == kName ||
                                             FindField(RowFields(), field_key) ||
                                             FindField(ConditionFields(), field_key));
        if (!in_pattern) {
            path.level = FieldLevel::kFile;
            if (!FindField(FileFields(), field_key)) {
                return Failure{path.text + ": no field of the file is so named; its fields are " +
                               KeyList(FileFields()) + ", and patterns[N]" +
                               (relative ? std::string("; a row's fields are ") +
                                               KeyList(RowFields()) + "; the conditions' " +
                                               KeyList(ConditionFields()) + "; and name"
                                         : std::string())};
            }
            // The whole text is the field's key, as in the JSON, where file fields sit at the top.
            auto done = ParseField(text, path);
            if (!done)
                return Failure{done.error()};
            return path;
        }
    }
    // `rest` is what follows "patterns[...]." or, for a relative key of a pattern, the whole text.
    auto done = ParsePatternPart(rest, path, relative);
    if (!done)
        return Failure{done.error()};
    return path;
}

// File fields sit at the top of the JSON, hence the empty path; anything else is under its
// pattern's element, the conditions taking the default branch.
std::string JsonContainerPath(FieldLevel level, int pattern, int row) {
    if (level == FieldLevel::kFile)
        return "";
    const std::string path = ElementPath(kPatterns, static_cast<std::size_t>(pattern));
    switch (level) {
        case FieldLevel::kName:
            return MemberPath(path, kName);
        case FieldLevel::kRow:
            return ElementPath(MemberPath(path, kRows), static_cast<std::size_t>(row));
        default:
            return MemberPath(path, kConditions);
    }
}

// `field` is used only after the name level has returned, so it may be null for the name.
std::string JsonFieldPath(FieldLevel level, int pattern, int row, const FieldDesc* field,
                          int element) {
    const std::string path = JsonContainerPath(level, pattern, row);
    if (level == FieldLevel::kName)
        return path;
    const std::string label = FieldLabel(*field, element);
    return path.empty() ? label : path + "." + label;
}

// A negative pattern is the file; a pattern section with no fields is its name; a row index of 0
// or more is a row, otherwise the conditions.
FieldLevel SectionLevel(const Section& section) {
    if (section.pattern < 0)
        return FieldLevel::kFile;
    if (section.fields.empty())
        return FieldLevel::kName;
    return section.row >= 0 ? FieldLevel::kRow : FieldLevel::kConditions;
}

// kFile and kName both take the file's bytes; callers deal with a name before asking for bytes.
std::span<const std::byte> LevelBytes(const PatternFile& file, FieldLevel level, int pattern,
                                      int row) {
    switch (level) {
        case FieldLevel::kRow:
            return RowBytes(file, pattern, row);
        case FieldLevel::kConditions:
            return ConditionBytes(file, pattern);
        default:
            return FileBytes(file);
    }
}

// The bytes lie in the non-const `file`, so writing through the returned span writes the file.
std::span<std::byte> LevelBytes(PatternFile& file, FieldLevel level, int pattern, int row) {
    const auto bytes = LevelBytes(static_cast<const PatternFile&>(file), level, pattern, row);
    return {const_cast<std::byte*>(bytes.data()), bytes.size()};
}

//-----------------------------------------------------------------------------
// [SECTION] Values
//-----------------------------------------------------------------------------

namespace {

// Flags as the command line gives them: names separated by commas.
Json FlagList(std::string_view text) {
    // "A, B ,C" gives ["A", "B", "C"]: only spaces are trimmed, and an empty part such as the one
    // before ",A" becomes an empty name for ReadFieldValue to judge.
    Json names = Json::array();
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view name = text.substr(0, comma);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        names.push_back(std::string(name));
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return names;
}

// Flags not starting with '[' are a comma list; anything else is tried as JSON, so "3" is a number
// and "true" a boolean.
Json ValueAsJson(const FieldDesc& field, std::string_view text) {
    if (field.kind == FieldKind::kFlags && !text.starts_with('['))
        return FlagList(text);
    // The third argument turns off exceptions, so bad JSON comes back discarded and is taken as a
    // plain string: a choice name such as Special/EX needs no quotes.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::string(text);
    return parsed;
}

// The bytes of one element of `field` that `text` gives, as build reads
// the value from JSON.
Result<FieldValue> ReadValueBytes(const FieldPath& path, std::string_view text) {
    // ReadFieldValue stores at the field's own offset, so the scratch container holds the whole
    // field from offset 0.
    const FieldDesc& field = *path.field;
    // Read as element 0 of a container of its own, then kept as that
    // element's bytes, which fit any element of the field.
    std::vector<std::byte> container(field.offset + static_cast<std::size_t>(field.size) *
                                                        static_cast<std::size_t>(field.count));
    JsonFault fault;
    // path.text names the value in any fault message.
    if (!ReadFieldValue(ValueAsJson(field, text), path.text, field, 0, container, fault))
        return Failure{path.text + ": " + fault.message};
    // The element's bytes are cut out from the field's offset, `size` of them.
    const auto first = container.begin() + static_cast<std::ptrdiff_t>(field.offset);
    // `shown` keeps the text as typed, for messages and name comparisons.
    return FieldValue{{first, first + field.size}, std::string(text)};
}

}  // namespace

Result<FieldValue> ParseFieldValue(const FieldPath& path, std::string_view text, int code_page) {
    FieldValue value;
    value.shown = std::string(text);
    // A name skips the JSON reader: NameTextToName encodes it in `code_page`, and the value is the
    // whole stored name buffer.
    if (path.level == FieldLevel::kName) {
        std::string why;
        const auto name = NameTextToName(text, code_page, why);
        if (!name)
            return Failure{path.text + ": the name " + QuotedText(text, 60) + " " + why};
        const auto bytes = std::as_bytes(std::span(name->text));
        value.bytes.assign(bytes.begin(), bytes.end());
        return value;
    }
    auto read = ReadValueBytes(path, text);
    if (!read)
        return read;
    const FieldDesc& field = *path.field;
    // Assignments must also pass ValueProblem; ParseFieldCondition calls ReadValueBytes alone, so
    // a condition takes values this refuses.
    if (field.kind != FieldKind::kBytes) {
        if (const auto problem = ValueProblem(field, ValueNumber(field, *read)))
            return Failure{path.text + ": " + *problem};
    }
    return read;
}

// The value's bytes hold one element at offset 0, so a copy of the field with offset 0 reads them
// as element 0.
std::int64_t ValueNumber(const FieldDesc& field, const FieldValue& value) {
    FieldDesc one = field;
    one.offset = 0;
    return ReadValue(value.bytes, one, 0);
}

//-----------------------------------------------------------------------------
// [SECTION] Conditions
//-----------------------------------------------------------------------------

namespace {

// One spelling of a comparison as a condition writes it.
struct Operator {
    std::string_view text;
    Comparison comparison;
};
// Two-character operators first, so that "<=" is not read as "<".
constexpr Operator kOperators[] = {
    {"!=", Comparison::kNotEqual},
    {"<=", Comparison::kLessOrEqual},
    {">=", Comparison::kGreaterOrEqual},
    {"=", Comparison::kEqual},
    {"<", Comparison::kLess},
    {">", Comparison::kGreater},
    {"~", Comparison::kHas},
};

// ASCII letters only; other bytes keep their case.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-blind for ASCII; an empty part is found in any name that is not itself empty.
bool Contains(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); }) != text.end();
}

// kHas gives false here; ParseFieldCondition allows "~" only for names, which AddMeeting compares
// as text.
bool Compare(std::int64_t a, Comparison comparison, std::int64_t b) {
    switch (comparison) {
        case Comparison::kEqual:
            return a == b;
        case Comparison::kNotEqual:
            return a != b;
        case Comparison::kLess:
            return a < b;
        case Comparison::kLessOrEqual:
            return a <= b;
        case Comparison::kGreater:
            return a > b;
        case Comparison::kGreaterOrEqual:
            return a >= b;
        case Comparison::kHas:
            break;
    }
    return false;
}

bool ElementHolds(const FieldCondition& condition, std::span<const std::byte> container,
                  int element) {
    const FieldDesc& field = *condition.path.field;
    // A byte area is compared whole; "=" holds on a match, and the only other operator allowed,
    // "!=", on a mismatch.
    if (field.kind == FieldKind::kBytes) {
        const auto bytes = FieldBytes(container, field);
        const bool equal = std::equal(bytes.begin(), bytes.end(), condition.value.bytes.begin(),
                                      condition.value.bytes.end());
        return equal == (condition.comparison == Comparison::kEqual);
    }
    // The field's value at this element and the condition's value, both read the same way, so
    // signed fields compare as numbers.
    const std::int64_t value = ReadValue(container, field, element);
    const std::int64_t given = ValueNumber(field, condition.value);
    // For flags "=" holds when every given bit is set and "!=" when none is: value 0b1011 with
    // given 0b0011 meets "=". A given value of 0 meets both.
    if (field.kind == FieldKind::kFlags) {
        const auto set = static_cast<std::uint32_t>(value) & static_cast<std::uint32_t>(given);
        return condition.comparison == Comparison::kEqual ? set == static_cast<std::uint32_t>(given)
                                                          : set == 0;
    }
    return Compare(value, condition.comparison, given);
}

// Binary search needs the list ascending, as ParseChoice and AllUpTo give it.
bool Chosen(const std::vector<int>& chosen, int index) {
    return std::binary_search(chosen.begin(), chosen.end(), index);
}

// Adds to `spots` the values at (pattern, row) that meet `condition`.
void AddMeeting(const FieldCondition& condition, const PatternFile& file, int pattern, int row,
                std::vector<FieldSpot>& spots) {
    const FieldPath& path = condition.path;
    // Names are decoded in the active code page; "=" and "!=" compare case-sensitively, "~"
    // case-blind.
    if (path.level == FieldLevel::kName) {
        const std::string name = NameText(file.names[pattern], ActiveCodePage());
        const std::string& given = condition.value.shown;
        const bool meets = condition.comparison == Comparison::kHas     ? Contains(name, given)
                           : condition.comparison == Comparison::kEqual ? name == given
                                                                        : name != given;
        // A name spot has no field and element 0.
        if (meets)
            spots.push_back({FieldLevel::kName, pattern, -1, nullptr, 0});
        return;
    }
    const auto container = LevelBytes(file, path.level, pattern, row);
    // Each meeting element adds its own spot, so a list field may add several for one row.
    for (const int element : path.elements) {
        if (ElementHolds(condition, container, element))
            spots.push_back({path.level, pattern, row, path.field, element});
    }
}

}  // namespace

Result<FieldCondition> ParseFieldCondition(std::string_view text) {
    // The operator starts at the first of these characters; kOperators then picks the longest
    // match there: "type!=3" gives "!=", "a<=5" gives "<=", and a lone "!" matches none.
    std::size_t at = text.find_first_of("=!<>~");
    const Operator* found = nullptr;
    for (const Operator& op : kOperators) {
        if (at != std::string_view::npos && text.substr(at).starts_with(op.text)) {
            found = &op;
            break;
        }
    }
    const std::string shown(text);
    if (!found) {
        return Failure{"\"" + shown + "\": expected FIELD=VALUE, or !=, <, <=, >, >=, or ~ (a " +
                       "name containing a text)"};
    }
    // Relative, so a bare key resolves to a row field first, then a condition.
    auto path = ParseFieldPath(text.substr(0, at), true);
    if (!path)
        return Failure{"\"" + shown + "\": " + path.error()};
    const std::string_view value_text = text.substr(at + found->text.size());
    const bool is_name = path->level == FieldLevel::kName;
    // Only <, <=, > and >= order values; names, flags and byte areas accept "=" and "!=", and "~"
    // only names.
    const bool ordered = found->comparison != Comparison::kEqual &&
                         found->comparison != Comparison::kNotEqual &&
                         found->comparison != Comparison::kHas;
    const bool unordered_field =
        is_name || path->field->kind == FieldKind::kFlags || path->field->kind == FieldKind::kBytes;
    if ((found->comparison == Comparison::kHas && !is_name) || (ordered && unordered_field)) {
        return Failure{"\"" + shown + "\": " + std::string(found->text) + " does not compare " +
                       (is_name ? std::string("names") : path->text)};
    }
    // A name is compared as text; any value a field can hold may be compared,
    // even one the editor would not show.
    auto value = is_name ? Result<FieldValue>(FieldValue{{}, std::string(value_text)})
                         : ReadValueBytes(*path, value_text);
    // The value is read as build would read it, but without ValueProblem.
    if (!value)
        return Failure{"\"" + shown + "\": " + value.error()};
    return FieldCondition{std::move(*path), found->comparison, std::move(*value), shown};
}

// Pattern -1 is for file conditions; a pattern the path does not choose yields no spots.
std::vector<FieldSpot> ValuesMeeting(const FieldCondition& condition, const PatternFile& file,
                                     int pattern, int row) {
    const FieldPath& path = condition.path;
    std::vector<FieldSpot> spots;
    // File conditions ignore `pattern`, so they decide the same for every spot.
    if (path.level != FieldLevel::kFile && !Chosen(path.patterns, pattern))
        return spots;
    // The name, the conditions and the file fields ignore `row`: a row assignment in a pattern is
    // decided by that pattern's own values.
    if (path.level != FieldLevel::kRow) {
        AddMeeting(condition, file, pattern, row, spots);
    } else if (row >= 0) {
        if (Chosen(path.rows, row))
            AddMeeting(condition, file, pattern, row, spots);
    } else {
        // Row -1 with a row condition tests every chosen row, so a pattern-level question becomes
        // "does any row meet it".
        for (const int r : path.rows)
            AddMeeting(condition, file, pattern, r, spots);
    }
    return spots;
}

// Holds when at least one spot meets the condition.
bool ConditionHolds(const FieldCondition& condition, const PatternFile& file, int pattern,
                    int row) {
    return !ValuesMeeting(condition, file, pattern, row).empty();
}

// The JSON path of a matched value, as FieldLabel names its element.
std::string JsonSpotPath(const FieldSpot& spot) {
    return JsonFieldPath(spot.level, spot.pattern, spot.row, spot.field, spot.element);
}

// A name comes back as decoded text in the active code page; any other value as the dump writes
// it.
Json SpotValue(const PatternFile& file, const FieldSpot& spot) {
    if (spot.level == FieldLevel::kName)
        return NameText(file.names[spot.pattern], ActiveCodePage());
    return FieldValueToJson(LevelBytes(file, spot.level, spot.pattern, spot.row), *spot.field,
                            spot.element);
}

}  // namespace velmark::cpftool
