#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "document/choice_tables.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/image_from_events.h"
#include "tools/cpftool/json_keys.h"
#include "tools/cpftool/json_text.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

// Index
//   [SECTION] Refusing
//   [SECTION] Values
//   [SECTION] Containers, patterns, the file

namespace velmark::cpftool {
namespace {

using namespace json_keys;

//-----------------------------------------------------------------------------
// [SECTION] Refusing
//-----------------------------------------------------------------------------

// Thrown inside the build only; the entry points turn it into their result.
struct Refusal {
    JsonFault fault;
};

// Quoted values in messages are cut: a refused value may be megabytes long.
constexpr std::size_t kQuoteLimit = 60;

std::string Quoted(std::string_view text) {
    return QuotedText(text, kQuoteLimit);
}

// A refused value as a message shows it: short, whatever it holds.
std::string Shown(const Json& value) {
    if (value.is_object())
        return "an object";
    if (value.is_array())
        return "an array of " + std::to_string(value.size());
    if (value.is_string())
        return Quoted(value.get_ref<const std::string&>());
    return value.dump();
}

std::string JoinQuoted(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty())
            joined += ", ";
        joined += Quoted(name);
    }
    return joined;
}

std::vector<std::string> TableNames(const ChoiceTable& table) {
    return {table.entries, table.entries + table.count};
}

// The keys an object may have. Few (a row has ten), so they are looked
// through; made for every row, so nothing is copied.
class KeySet {
  public:
    KeySet(std::initializer_list<const char*> keys) : keys_(keys.begin(), keys.end()) {}
    // `key` must not be in the set yet.
    void Add(std::string_view key) { keys_.push_back(key); }
    std::size_t size() const { return keys_.size(); }
    bool Has(std::string_view key) const {
        return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
    }
    std::vector<std::string> Sorted() const {
        std::vector<std::string> sorted(keys_.begin(), keys_.end());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

  private:
    std::vector<std::string_view> keys_;
};

// The paths of the members or elements of one container, made in one
// buffer: nearly all are only passed along in case a value is refused, so
// making each must cost little. A path given out holds until the next.
class ChildPaths {
  public:
    explicit ChildPaths(const std::string& parent) : path_(parent), parent_size_(parent.size()) {}

    const std::string& Member(std::string_view key) {
        path_.resize(parent_size_);
        AppendMember(path_, key);
        return path_;
    }

    const std::string& Element(std::size_t index) {
        path_.resize(parent_size_);
        AppendElement(path_, index);
        return path_;
    }

  private:
    std::string path_;
    std::size_t parent_size_;
};

class Builder {
  public:
    // `text` is the JSON that the values come from, for the lines of faults.
    Builder(std::string_view text, PatternFile& file, int code_page)
        : text_(text), file_(file), code_page_(code_page) {}

    void BuildFile(const Json& root);
    void BuildPattern(const Json& root, int p);

    // Offered each pattern of a whole file while the text is still being
    // read (`root` holds the members read so far). Reads it into the image
    // now, keeping any refusal for BuildFile to raise in its turn, and
    // returns true; returns false (BuildFile reads it later) when the
    // patterns come before the code page their names are in.
    bool TakePattern(const Json& root, std::size_t p, const Json& pattern);

    void ReadValueAt(const Json& value, const std::string& path, const FieldDesc& field,
                     int element, std::span<std::byte> container) const;

  private:
    [[noreturn]] void Refuse(const std::string& path, std::string message) const {
        throw Refusal{{PrintablePath(path), LineOf(text_, path), std::move(message)}};
    }

    // Values.
    const Json& Member(const Json& object, const std::string& path, const char* key) const;
    void ExpectObject(const Json& value, const std::string& path) const;
    const Json& ExpectArray(const Json& value, const std::string& path, std::size_t size) const;
    const std::string& ExpectString(const Json& value, const std::string& path) const;
    void CheckKeys(const Json& object, const std::string& path, const KeySet& allowed) const;
    std::int64_t ReadInteger(const Json& value, const std::string& path, std::int64_t min,
                             std::int64_t max, const char* expected = "an integer") const;
    std::vector<std::byte> ReadHex(const Json& value, const std::string& path,
                                   std::size_t size) const;
    std::int64_t ReadChoiceName(const Json& value, const std::string& path,
                                const ChoiceTable& table) const;
    std::int64_t ReadChoice(const Json& value, const std::string& path,
                            const FieldDesc& field) const;
    std::uint32_t ReadFlagSet(const Json& value, const std::string& path, bool& names_bits) const;
    std::uint32_t ReadFlags(const Json& value, const std::string& path) const;
    std::uint32_t ReadFlagWord(const Json& value, const std::string& path) const;

    // Containers.
    void ReadField(const Json& value, const std::string& path, const FieldDesc& field,
                   std::span<std::byte> container) const;
    void ReadFields(const Json& object, const std::string& path, std::span<const FieldDesc> fields,
                    std::span<std::byte> container, KeySet allowed) const;
    void ReadPosition(const Json& object, const std::string& path, const char* key,
                      int expected) const;
    void ReadCodePage(const Json& root);
    void ReadName(const Json& pattern, const std::string& path, int p) const;
    void ReadPatternBody(const Json& pattern, const std::string& path, int p) const;
    void ReadFilePattern(const Json& pattern, int p) const;

    std::string_view text_;
    PatternFile& file_;
    int code_page_;

    // Patterns read while the text was read, and the first refused.
    std::optional<bool> taking_;  // decided at the first pattern offered
    std::bitset<kPatternCount> taken_;
    std::optional<Refusal> refused_;
    std::size_t refused_at_ = 0;
};

//-----------------------------------------------------------------------------
// [SECTION] Values
//-----------------------------------------------------------------------------

const Json& Builder::Member(const Json& object, const std::string& path, const char* key) const {
    const auto it = object.find(key);
    if (it == object.end())
        Refuse(MemberPath(path, key), "this field is missing");
    return *it;
}

void Builder::ExpectObject(const Json& value, const std::string& path) const {
    if (!value.is_object())
        Refuse(path, "expected an object {...}, got " + Shown(value));
}

const Json& Builder::ExpectArray(const Json& value, const std::string& path,
                                 std::size_t size) const {
    if (!value.is_array())
        Refuse(path, "expected an array [...], got " + Shown(value));
    if (value.size() != size) {
        Refuse(path, "expected " + std::to_string(size) + " entries, got " +
                         std::to_string(value.size()));
    }
    return value;
}

const std::string& Builder::ExpectString(const Json& value, const std::string& path) const {
    if (!value.is_string())
        Refuse(path, "expected a string, got " + Shown(value));
    return value.get_ref<const std::string&>();
}

// Refuses the first member that `allowed` does not hold, before any member
// is looked at: an object of many unknown keys costs one pass.
void Builder::CheckKeys(const Json& object, const std::string& path, const KeySet& allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.Has(it.key())) {
            Refuse(MemberPath(path, it.key()), "unknown field " + Quoted(it.key()) + "; expected " +
                                                   JoinQuoted(allowed.Sorted()));
        }
    }
}

std::int64_t Builder::ReadInteger(const Json& value, const std::string& path, std::int64_t min,
                                  std::int64_t max, const char* expected) const {
    const bool fits_int64 =
        value.is_number_integer() &&
        (!value.is_number_unsigned() ||
         value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int64_t>::max()});
    if (fits_int64) {
        const auto number = value.get<std::int64_t>();
        if (number >= min && number <= max)
            return number;
    }
    Refuse(path, std::string("expected ") + expected + " from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", got " + Shown(value));
}

std::vector<std::byte> Builder::ReadHex(const Json& value, const std::string& path,
                                        std::size_t size) const {
    const std::string& text = ExpectString(value, path);
    std::vector<std::byte> bytes(size);
    std::size_t got = 0;
    switch (ReadHexBytes(text, bytes, got)) {
        case HexReading::kHexRead:
            return bytes;
        case HexReading::kHexNotPairs:
            Refuse(path, "expected " + std::to_string(size) +
                             " bytes as pairs of hex digits, like \"00 1f\"");
        case HexReading::kHexShort:
            break;
    }
    Refuse(path, "expected " + std::to_string(size) + " bytes, got " + std::to_string(got));
}

std::int64_t Builder::ReadChoiceName(const Json& value, const std::string& path,
                                     const ChoiceTable& table) const {
    const std::string& name = ExpectString(value, path);
    const int code = name.find('\0') == std::string::npos ? ChoiceCode(table, name.c_str()) : -1;
    if (code < 0) {
        Refuse(path, Quoted(name) + " is not in the " + table.title + " table; its names are " +
                         JoinQuoted(TableNames(table)) + ", or give the code as a number");
    }
    return code;
}

// A choice is its name ("Throw"), its code (17), or an object with either
// or both; both must agree.
std::int64_t Builder::ReadChoice(const Json& value, const std::string& path,
                                 const FieldDesc& field) const {
    const ChoiceTable& table = *field.table;
    if (value.is_string())
        return ReadChoiceName(value, path, table);
    if (value.is_number())
        return ReadInteger(value, path, MinValue(field), MaxValue(field));
    if (!value.is_object()) {
        Refuse(path, "expected a name of the " + std::string(table.title) +
                         " table, a code, or {\"name\": ..., \"code\": ...}, got " + Shown(value));
    }
    CheckKeys(value, path, {kNameKey, kCodeKey});
    const auto name_it = value.find(kNameKey);
    const auto code_it = value.find(kCodeKey);
    if (name_it == value.end() && code_it == value.end())
        Refuse(path, "give \"name\" or \"code\"");
    const std::string name_path = MemberPath(path, kNameKey);
    const std::string code_path = MemberPath(path, kCodeKey);
    if (code_it == value.end())
        return ReadChoiceName(*name_it, name_path, table);
    const std::int64_t code = ReadInteger(*code_it, code_path, MinValue(field), MaxValue(field));
    if (name_it == value.end())
        return code;
    const std::int64_t named = ReadChoiceName(*name_it, name_path, table);
    if (named != code) {
        Refuse(path, "name " + Quoted(table.entries[named]) + " is code " + std::to_string(named) +
                         ", but code is " + std::to_string(code) + "; change both, or remove one");
    }
    return code;
}

std::uint32_t Builder::ReadFlagWord(const Json& value, const std::string& path) const {
    constexpr std::int64_t kMax = 0xFFFFFFFF;
    if (!value.is_string())
        return static_cast<std::uint32_t>(ReadInteger(value, path, 0, kMax));
    const std::string& text = value.get_ref<const std::string&>();
    const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' &&
                     (text[1] == 'x' || text[1] == 'X') &&
                     std::all_of(text.begin() + 2, text.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (!hex)
        Refuse(path, "expected a word like \"0x80000001\" or a number, got " + Quoted(text));
    return static_cast<std::uint32_t>(std::stoull(text.substr(2), nullptr, 16));
}

// The bits a list of flag names sets. `names_bits` tells whether it names
// any bit the editor does not know ("bit 9").
std::uint32_t Builder::ReadFlagSet(const Json& value, const std::string& path,
                                   bool& names_bits) const {
    if (!value.is_array())
        Refuse(path, "expected an array of flag names, got " + Shown(value));
    std::uint32_t word = 0;
    names_bits = false;
    ChildPaths paths(path);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string& flag_path = paths.Element(i);
        const std::string& name = ExpectString(value[i], flag_path);
        const std::uint32_t mask = FlagWordMask(name);
        if (mask == 0) {
            std::vector<std::string> known;
            for (const auto& flag : FlagFields())
                known.push_back(flag.name);
            Refuse(flag_path, Quoted(name) + " is not a flag; the flags are " + JoinQuoted(known) +
                                  ", and \"bit 0\" to \"bit 31\" for any bit");
        }
        names_bits = names_bits || (mask & ~kKnownFlags) != 0;
        word |= mask;
    }
    return word;
}

// Flags are a list of names, or an object with "set" (the list), "word" or
// both. A dump of an older cpftool lists only the known flags in "set" and
// keeps the other bits in "word": that agrees too.
std::uint32_t Builder::ReadFlags(const Json& value, const std::string& path) const {
    bool names_bits = false;
    if (value.is_array())
        return ReadFlagSet(value, path, names_bits);
    if (!value.is_object()) {
        Refuse(path, "expected a list of flag names like [\"FLAG_END\"], got " + Shown(value));
    }
    CheckKeys(value, path, {kSetKey, kWordKey});
    const auto set_it = value.find(kSetKey);
    const auto word_it = value.find(kWordKey);
    if (set_it == value.end() && word_it == value.end())
        Refuse(path, "give \"set\" or \"word\"");
    const std::string set_path = MemberPath(path, kSetKey);
    if (word_it == value.end())
        return ReadFlagSet(*set_it, set_path, names_bits);
    const std::uint32_t word = ReadFlagWord(*word_it, MemberPath(path, kWordKey));
    if (set_it == value.end())
        return word;
    const std::uint32_t set = ReadFlagSet(*set_it, set_path, names_bits);
    const std::uint32_t compared = names_bits ? ~std::uint32_t{0} : kKnownFlags;
    if ((set & compared) != (word & compared)) {
        Refuse(path, "set " + FlagWordList(set) + " and word " + HexWord(word) + " (" +
                         FlagWordList(word) + ") disagree; change both, or remove one");
    }
    return word;
}

void Builder::ReadValueAt(const Json& value, const std::string& path, const FieldDesc& field,
                          int element, std::span<std::byte> container) const {
    std::int64_t number = 0;
    switch (field.kind) {
        case FieldKind::kBytes: {
            const auto bytes = ReadHex(value, path, static_cast<std::size_t>(field.size));
            std::memcpy(container.data() + field.offset, bytes.data(), bytes.size());
            return;
        }
        case FieldKind::kChoice:
            number = ReadChoice(value, path, field);
            break;
        case FieldKind::kFlags:
            number = ReadFlags(value, path);
            break;
        case FieldKind::kCheck:
            number = value.is_boolean() ? value.get<bool>()
                                        : ReadInteger(value, path, MinValue(field), MaxValue(field),
                                                      "true, false or an integer");
            break;
        default:
            number = ReadInteger(value, path, MinValue(field), MaxValue(field));
            break;
    }
    WriteValue(container, field, element, number);
}

//-----------------------------------------------------------------------------
// [SECTION] Containers, patterns, the file
//-----------------------------------------------------------------------------

void Builder::ReadField(const Json& value, const std::string& path, const FieldDesc& field,
                        std::span<std::byte> container) const {
    if (field.count == 1) {
        ReadValueAt(value, path, field, 0, container);
        return;
    }
    ExpectArray(value, path, static_cast<std::size_t>(field.count));
    ChildPaths paths(path);
    for (int e = 0; e < field.count; ++e) {
        ReadValueAt(value[e], paths.Element(static_cast<std::size_t>(e)), field, e, container);
    }
}

// Reads every field of `fields` from `object` into `container`, which the
// caller has zeroed: a reserved field that is absent stays zero. `allowed`
// holds the object's other keys.
void Builder::ReadFields(const Json& object, const std::string& path,
                         std::span<const FieldDesc> fields, std::span<std::byte> container,
                         KeySet allowed) const {
    ExpectObject(object, path);
    KeySet reserved_keys{};
    for (const auto& field : fields)
        (field.reserved ? reserved_keys : allowed).Add(field.key);
    if (reserved_keys.size() != 0)
        allowed.Add(kReservedKey);
    CheckKeys(object, path, allowed);
    ChildPaths paths(path);
    for (const auto& field : fields) {
        if (!field.reserved)
            ReadField(Member(object, path, field.key), paths.Member(field.key), field, container);
    }
    const auto reserved = object.find(kReservedKey);
    if (reserved == object.end())
        return;
    const std::string reserved_path = MemberPath(path, kReservedKey);
    ExpectObject(*reserved, reserved_path);
    CheckKeys(*reserved, reserved_path, reserved_keys);
    ChildPaths reserved_paths(reserved_path);
    for (const auto& field : fields) {
        if (const auto it = reserved->find(field.key); field.reserved && it != reserved->end())
            ReadField(*it, reserved_paths.Member(field.key), field, container);
    }
}

// "index" and "row" may be left out (the position in the list decides);
// where given they must agree, or the modder moved or dropped an entry
// and would otherwise lose track of it.
void Builder::ReadPosition(const Json& object, const std::string& path, const char* key,
                           int expected) const {
    const auto it = object.find(key);
    if (it == object.end())
        return;
    const std::string key_path = MemberPath(path, key);
    const std::int64_t given = ReadInteger(*it, key_path, 0, std::numeric_limits<int>::max());
    if (given != expected) {
        Refuse(key_path, "is " + std::to_string(given) + " but this is entry " +
                             std::to_string(expected) +
                             "; entries count from 0 in order: correct the number or remove it");
    }
}

// The code page a "code_page" member gives, or -1 when it is no integer.
std::int64_t GivenCodePage(const Json& member) {
    return member.is_number_integer() ? member.get<std::int64_t>() : -1;
}

// The code page the names were dumped in, where the JSON records one.
void Builder::ReadCodePage(const Json& root) {
    const auto it = root.find(kCodePageKey);
    if (it == root.end())
        return;
    const std::int64_t given = GivenCodePage(*it);
    if (!IsAcceptedCodePage(given)) {
        Refuse(kCodePageKey, "expected one of " + AcceptedCodePageList() + ", got " + Shown(*it));
    }
    code_page_ = static_cast<int>(given);
}

void Builder::ReadName(const Json& pattern, const std::string& path, int p) const {
    PatternName& name = file_.names[p];
    const std::string name_path = MemberPath(path, kNameKey);
    const auto text_it = pattern.find(kNameKey);
    const auto bytes_it = pattern.find(kNameBytesKey);
    if (bytes_it == pattern.end()) {
        const std::string& text = ExpectString(Member(pattern, path, kNameKey), name_path);
        std::string why;
        const auto encoded = NameTextToName(text, code_page_, why);
        if (!encoded)
            Refuse(name_path,
                   "the name of pattern " + std::to_string(p) + ", " + Quoted(text) + ", " + why);
        name = *encoded;
        return;
    }
    const auto bytes = ReadHex(*bytes_it, MemberPath(path, kNameBytesKey), kNameSize);
    std::memcpy(name.text, bytes.data(), kNameSize);
    if (text_it == pattern.end())
        return;
    const std::string& text = ExpectString(*text_it, name_path);
    if (text != NameText(name, code_page_)) {
        Refuse(name_path, Quoted(text) + " does not match name_bytes, which hold " +
                              Quoted(NameText(name, code_page_)) +
                              "; change both, or remove name_bytes to store the name alone");
    }
}

void Builder::ReadPatternBody(const Json& pattern, const std::string& path, int p) const {
    ReadPosition(pattern, path, kIndexKey, p);
    ReadName(pattern, path, p);
    const std::string rows_path = MemberPath(path, kRowsKey);
    const Json& rows = ExpectArray(Member(pattern, path, kRowsKey), rows_path, kRowCount);
    ChildPaths row_paths(rows_path);
    for (int r = 0; r < kRowCount; ++r) {
        const std::string& row_path = row_paths.Element(static_cast<std::size_t>(r));
        ExpectObject(rows[r], row_path);
        ReadPosition(rows[r], row_path, kRowKey, r);
        ReadFields(rows[r], row_path, RowFields(), RowBytes(file_, p, r), {kRowKey});
    }
    ReadFields(Member(pattern, path, kConditionsKey), MemberPath(path, kConditionsKey),
               ConditionFields(), ConditionBytes(file_, p), {});
}

// Pattern `p` of a whole file.
void Builder::ReadFilePattern(const Json& pattern, int p) const {
    const std::string path = ElementPath(kPatternsKey, p);
    ExpectObject(pattern, path);
    CheckKeys(pattern, path, {kIndexKey, kNameKey, kNameBytesKey, kRowsKey, kConditionsKey});
    ReadPatternBody(pattern, path, p);
}

bool Builder::TakePattern(const Json& root, std::size_t p, const Json& pattern) {
    if (!taking_) {
        // A code page given before the patterns is the one BuildFile will
        // read; one it refuses is refused before any pattern is looked at.
        const auto it = root.find(kCodePageKey);
        taking_ = it != root.end() && IsAcceptedCodePage(GivenCodePage(*it));
        if (*taking_)
            code_page_ = static_cast<int>(GivenCodePage(*it));
    }
    if (!*taking_)
        return false;
    // Beyond the last pattern, or after a refused one, nothing is read:
    // the count, or that refusal, is reported first.
    if (p >= kPatternCount || refused_)
        return true;
    taken_[p] = true;
    try {
        ReadFilePattern(pattern, static_cast<int>(p));
    } catch (const Refusal& refusal) {
        refused_ = refusal;
        refused_at_ = p;
    }
    return true;
}

void Builder::BuildFile(const Json& root) {
    ExpectObject(root, "");
    if (!root.contains(kPatternsKey) && root.contains(kRowsKey)) {
        Refuse("",
               "this JSON holds one pattern; put it into a pattern file with "
               "--into FILE --pattern N");
    }
    ReadFields(root, "", FileFields(), FileBytes(file_), {kCodePageKey, kPatternsKey});
    ReadCodePage(root);
    const Json& patterns = ExpectArray(Member(root, "", kPatternsKey), kPatternsKey, kPatternCount);
    for (int p = 0; p < kPatternCount; ++p) {
        if (!taken_[p]) {
            ReadFilePattern(patterns[p], p);
        } else if (refused_ && refused_at_ == static_cast<std::size_t>(p)) {
            throw *refused_;
        }
    }
}

// Replaces pattern `p` (rows, conditions, name) and nothing else.
void Builder::BuildPattern(const Json& root, int p) {
    ExpectObject(root, "");
    if (root.contains(kPatternsKey)) {
        Refuse(kPatternsKey,
               "this JSON holds a whole pattern file; build it without --into, "
               "or dump one pattern with --pattern N");
    }
    CheckKeys(root, "",
              {kCodePageKey, kIndexKey, kNameKey, kNameBytesKey, kRowsKey, kConditionsKey});
    ReadCodePage(root);
    // The rows and conditions are read over zeros: absent reserved areas are zero.
    file_.patterns[p] = Pattern{};
    file_.names[p] = PatternName{};
    ReadPatternBody(root, "", p);
}

// Runs `build`; false, with the fault, when it refuses the JSON.
template <typename Build>
bool RunBuilder(JsonFault& fault, Build build) {
    try {
        build();
    } catch (const Refusal& refusal) {
        fault = refusal.fault;
        return false;
    }
    return true;
}

}  // namespace

bool ReadFieldValue(const Json& value, const std::string& path, const FieldDesc& field, int element,
                    std::span<std::byte> container, JsonFault& fault) {
    // The value readers touch only the container they are given, never the
    // builder's image.
    const auto unused = std::make_unique<PatternFile>();
    Builder builder("", *unused, ActiveCodePage());
    return RunBuilder(fault, [&] { builder.ReadValueAt(value, path, field, element, container); });
}

std::unique_ptr<PatternFile> BuildFromJson(const LocatedJson& doc, JsonFault& fault,
                                           int code_page) {
    auto file = std::make_unique<PatternFile>();  // zeroed: absent reserved areas stay zero
    Builder builder(doc.text(), *file, code_page);
    if (!RunBuilder(fault, [&] { builder.BuildFile(doc.root()); }))
        return nullptr;
    return file;
}

bool BuildPatternInto(const LocatedJson& doc, PatternFile& file, int p, JsonFault& fault,
                      int code_page) {
    // Built on a copy, so that a refusal leaves `file` as it was.
    auto copy = std::make_unique<PatternFile>(file);
    Builder builder(doc.text(), *copy, code_page);
    if (!RunBuilder(fault, [&] { builder.BuildPattern(doc.root(), p); }))
        return false;
    file = *copy;
    return true;
}

std::unique_ptr<PatternFile> ReadImageFromJson(std::string_view text, JsonFault& fault,
                                               int code_page) {
    auto file = std::make_unique<PatternFile>();
    if (FillImageFromEvents(text, *file, code_page))
        return file;
    // Declined: read again the way that names what is wrong, over zeros.
    // The patterns are read as the text is: only one is held at a time.
    *file = PatternFile{};
    Builder builder(text, *file, code_page);
    const StreamedArray patterns{kPatternsKey,
                                 [&](const Json& root, std::size_t p, const Json& pattern) {
                                     return builder.TakePattern(root, p, pattern);
                                 }};
    const auto doc = ParseLocatedJson(text, fault, &patterns);
    if (!doc || !RunBuilder(fault, [&] { builder.BuildFile(doc->root()); }))
        return nullptr;
    return file;
}

}  // namespace velmark::cpftool
