#include "tools/cpftool/json_model.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <vector>

#include "document/choice_tables.h"
#include "tools/cpftool/fields.h"
#include "tools/cpftool/names.h"

// Index
//   [SECTION] Keys
//   [SECTION] Dump
//   [SECTION] Build: refusing
//   [SECTION] Build: values
//   [SECTION] Build: containers, patterns, the file

namespace velmark::cpftool {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Keys
//-----------------------------------------------------------------------------

constexpr const char* kReservedKey = "reserved";
constexpr const char* kPatternsKey = "patterns";
constexpr const char* kIndexKey = "index";
constexpr const char* kRowKey = "row";
constexpr const char* kNameKey = "name";
constexpr const char* kNameBytesKey = "name_bytes";
constexpr const char* kRowsKey = "rows";
constexpr const char* kConditionsKey = "conditions";
constexpr const char* kCodeKey = "code";
constexpr const char* kSetKey = "set";
constexpr const char* kWordKey = "word";

//-----------------------------------------------------------------------------
// [SECTION] Dump
//-----------------------------------------------------------------------------

Json ChoiceToJson(const ChoiceTable& table, std::int64_t code) {
    Json choice = Json::object();
    if (const char* name = ChoiceName(table, code))
        choice[kNameKey] = name;
    choice[kCodeKey] = code;
    return choice;
}

Json FlagsToJson(std::uint32_t word) {
    Json set = Json::array();
    for (const auto& flag : FlagNames()) {
        if (word & flag.mask)
            set.push_back(flag.name);
    }
    return {{kSetKey, std::move(set)}, {kWordKey, HexWord(word)}};
}

Json ValueToJson(std::span<const std::byte> container, const FieldDesc& field, int element) {
    if (field.kind == FieldKind::kBytes)
        return HexBytes(FieldBytes(container, field));
    const std::int64_t value = ReadValue(container, field, element);
    switch (field.kind) {
        case FieldKind::kChoice:
            return ChoiceToJson(*field.table, value);
        case FieldKind::kFlags:
            return FlagsToJson(static_cast<std::uint32_t>(value));
        case FieldKind::kCheck:
            return value == 0 || value == 1 ? Json(value == 1) : Json(value);
        default:
            return value;
    }
}

Json FieldToJson(std::span<const std::byte> container, const FieldDesc& field) {
    if (field.count == 1)
        return ValueToJson(container, field, 0);
    Json values = Json::array();
    for (int e = 0; e < field.count; ++e)
        values.push_back(ValueToJson(container, field, e));
    return values;
}

void DumpFields(Json& object, std::span<const FieldDesc> fields,
                std::span<const std::byte> container) {
    Json reserved = Json::object();
    for (const auto& field : fields) {
        if (!field.reserved) {
            object[field.key] = FieldToJson(container, field);
        } else if (!FieldIsZero(container, field)) {
            reserved[field.key] = FieldToJson(container, field);
        }
    }
    if (!reserved.empty())
        object[kReservedKey] = std::move(reserved);
}

Json DumpPattern(const PatternFile& file, int p, int code_page) {
    const PatternName& name = file.names[p];
    Json pattern = {{kIndexKey, p}, {kNameKey, NameText(name, code_page)}};
    if (!NameTextIsEnough(name, code_page)) {
        pattern[kNameBytesKey] = HexBytes(std::as_bytes(std::span(name.text)));
    }
    Json rows = Json::array();
    for (int r = 0; r < kRowCount; ++r) {
        Json row = {{kRowKey, r}};
        DumpFields(row, RowFields(), RowBytes(file, p, r));
        rows.push_back(std::move(row));
    }
    pattern[kRowsKey] = std::move(rows);
    Json conditions = Json::object();
    DumpFields(conditions, ConditionFields(), ConditionBytes(file, p));
    pattern[kConditionsKey] = std::move(conditions);
    return pattern;
}

//-----------------------------------------------------------------------------
// [SECTION] Build: refusing
//-----------------------------------------------------------------------------

// Thrown inside the build only; BuildFromJson turns it into its result.
struct Refusal {
    JsonFault fault;
};

std::string Quoted(std::string_view text) {
    return Json(std::string(text)).dump();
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

class Builder {
  public:
    Builder(const LocatedJson& doc, PatternFile& file, int code_page)
        : doc_(doc), file_(file), code_page_(code_page) {}

    void BuildFile();

  private:
    [[noreturn]] void Refuse(const std::string& path, std::string message) const {
        throw Refusal{{path, doc_.LineOf(path), std::move(message)}};
    }

    // Values.
    const Json& Member(const Json& object, const std::string& path, const char* key) const;
    void ExpectObject(const Json& value, const std::string& path) const;
    const Json& ExpectArray(const Json& value, const std::string& path, std::size_t size) const;
    const std::string& ExpectString(const Json& value, const std::string& path) const;
    void CheckKeys(const Json& object, const std::string& path,
                   const std::vector<std::string>& allowed) const;
    std::int64_t ReadInteger(const Json& value, const std::string& path, std::int64_t min,
                             std::int64_t max, const char* expected = "an integer") const;
    std::vector<std::byte> ReadHex(const Json& value, const std::string& path,
                                   std::size_t size) const;
    std::int64_t ReadChoice(const Json& value, const std::string& path,
                            const FieldDesc& field) const;
    std::int64_t ReadFlags(const Json& value, const std::string& path) const;
    std::int64_t ReadFlagWord(const Json& value, const std::string& path) const;
    void ReadValueAt(const Json& value, const std::string& path, const FieldDesc& field,
                     int element, std::span<std::byte> container) const;

    // Containers.
    void ReadField(const Json& value, const std::string& path, const FieldDesc& field,
                   std::span<std::byte> container) const;
    void ReadFields(const Json& object, const std::string& path, std::span<const FieldDesc> fields,
                    std::span<std::byte> container, std::vector<std::string> allowed) const;
    void ReadPosition(const Json& object, const std::string& path, const char* key,
                      int expected) const;
    void ReadName(const Json& pattern, const std::string& path, PatternName& name) const;
    void ReadPattern(const Json& pattern, const std::string& path, int p) const;

    const LocatedJson& doc_;
    PatternFile& file_;
    int code_page_;
};

//-----------------------------------------------------------------------------
// [SECTION] Build: values
//-----------------------------------------------------------------------------

const Json& Builder::Member(const Json& object, const std::string& path, const char* key) const {
    const auto it = object.find(key);
    if (it == object.end())
        Refuse(MemberPath(path, key), "this field is missing");
    return *it;
}

void Builder::ExpectObject(const Json& value, const std::string& path) const {
    if (!value.is_object())
        Refuse(path, "expected an object {...}, got " + value.dump());
}

const Json& Builder::ExpectArray(const Json& value, const std::string& path,
                                 std::size_t size) const {
    if (!value.is_array())
        Refuse(path, "expected an array [...]");
    if (value.size() != size) {
        Refuse(path, "expected " + std::to_string(size) + " entries, got " +
                         std::to_string(value.size()));
    }
    return value;
}

const std::string& Builder::ExpectString(const Json& value, const std::string& path) const {
    if (!value.is_string())
        Refuse(path, "expected a string, got " + value.dump());
    return value.get_ref<const std::string&>();
}

void Builder::CheckKeys(const Json& object, const std::string& path,
                        const std::vector<std::string>& allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
            Refuse(MemberPath(path, it.key()),
                   "unknown field " + Quoted(it.key()) + "; expected " + JoinQuoted(allowed));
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
                     std::to_string(max) + ", got " + value.dump());
}

std::vector<std::byte> Builder::ReadHex(const Json& value, const std::string& path,
                                        std::size_t size) const {
    const std::string& text = ExpectString(value, path);
    std::vector<std::byte> bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            Refuse(path, "expected bytes as pairs of hex digits, like \"00 1f\"");
        }
        bytes.push_back(static_cast<std::byte>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    if (bytes.size() != size) {
        Refuse(path,
               "expected " + std::to_string(size) + " bytes, got " + std::to_string(bytes.size()));
    }
    return bytes;
}

std::int64_t Builder::ReadChoice(const Json& value, const std::string& path,
                                 const FieldDesc& field) const {
    ExpectObject(value, path);
    CheckKeys(value, path, {kNameKey, kCodeKey});
    const ChoiceTable& table = *field.table;
    std::int64_t code = -1;
    if (const auto it = value.find(kNameKey); it != value.end()) {
        const std::string name_path = MemberPath(path, kNameKey);
        const std::string& name = ExpectString(*it, name_path);
        code = ChoiceCode(table, name.c_str());
        if (code < 0) {
            Refuse(name_path, Quoted(name) + " is not in the " + table.title +
                                  " table; its names are " + JoinQuoted(TableNames(table)));
        }
    }
    if (const auto it = value.find(kCodeKey); it != value.end()) {
        const std::string code_path = MemberPath(path, kCodeKey);
        const std::int64_t given = ReadInteger(*it, code_path, MinValue(field), MaxValue(field));
        if (code >= 0 && given != code) {
            Refuse(code_path, "code " + std::to_string(given) + " does not match name " +
                                  Quoted(table.entries[code]) + ", which is code " +
                                  std::to_string(code));
        }
        return given;
    }
    if (code < 0)
        Refuse(path, "give \"name\", \"code\" or both");
    return code;
}

std::int64_t Builder::ReadFlagWord(const Json& value, const std::string& path) const {
    constexpr std::int64_t kMax = 0xFFFFFFFF;
    if (!value.is_string())
        return ReadInteger(value, path, 0, kMax);
    const std::string& text = value.get_ref<const std::string&>();
    const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' &&
                     (text[1] == 'x' || text[1] == 'X') &&
                     std::all_of(text.begin() + 2, text.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (!hex)
        Refuse(path, "expected a word like \"0x80000001\" or a number, got " + Quoted(text));
    return std::stoll(text.substr(2), nullptr, 16);
}

std::int64_t Builder::ReadFlags(const Json& value, const std::string& path) const {
    ExpectObject(value, path);
    CheckKeys(value, path, {kSetKey, kWordKey});
    const auto set_it = value.find(kSetKey);
    const auto word_it = value.find(kWordKey);
    if (set_it == value.end() && word_it == value.end()) {
        Refuse(path, "give \"set\", \"word\" or both");
    }
    std::uint32_t named = 0;
    if (set_it != value.end()) {
        const std::string set_path = MemberPath(path, kSetKey);
        if (!set_it->is_array())
            Refuse(set_path, "expected an array of flag names");
        for (std::size_t i = 0; i < set_it->size(); ++i) {
            const std::string flag_path = ElementPath(set_path, i);
            const std::string& name = ExpectString((*set_it)[i], flag_path);
            const std::uint32_t mask = FlagMask(name);
            if (mask == 0) {
                std::vector<std::string> known;
                for (const auto& flag : FlagNames())
                    known.push_back(flag.name);
                Refuse(flag_path,
                       Quoted(name) + " is not a flag; the flags are " + JoinQuoted(known));
            }
            named |= mask;
        }
        if (word_it == value.end())
            return named;
    }
    const auto word =
        static_cast<std::uint32_t>(ReadFlagWord(*word_it, MemberPath(path, kWordKey)));
    if (set_it != value.end() && (word & kKnownFlags) != named) {
        Refuse(MemberPath(path, kSetKey),
               "does not match word " + HexWord(word) + ", which sets " +
                   (FlagList(word).empty() ? std::string("no known flag") : FlagList(word)));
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
// [SECTION] Build: containers, patterns, the file
//-----------------------------------------------------------------------------

void Builder::ReadField(const Json& value, const std::string& path, const FieldDesc& field,
                        std::span<std::byte> container) const {
    if (field.count == 1) {
        ReadValueAt(value, path, field, 0, container);
        return;
    }
    ExpectArray(value, path, static_cast<std::size_t>(field.count));
    for (int e = 0; e < field.count; ++e) {
        ReadValueAt(value[e], ElementPath(path, e), field, e, container);
    }
}

// Reads every field of `fields` from `object` into `container`, which the
// caller has zeroed: a reserved field that is absent stays zero.
void Builder::ReadFields(const Json& object, const std::string& path,
                         std::span<const FieldDesc> fields, std::span<std::byte> container,
                         std::vector<std::string> allowed) const {
    ExpectObject(object, path);
    std::vector<std::string> reserved_keys;
    for (const auto& field : fields) {
        (field.reserved ? reserved_keys : allowed).push_back(field.key);
    }
    if (!reserved_keys.empty())
        allowed.push_back(kReservedKey);
    CheckKeys(object, path, allowed);
    for (const auto& field : fields) {
        if (!field.reserved) {
            ReadField(Member(object, path, field.key), MemberPath(path, field.key), field,
                      container);
        }
    }
    const auto reserved = object.find(kReservedKey);
    if (reserved == object.end())
        return;
    const std::string reserved_path = MemberPath(path, kReservedKey);
    ExpectObject(*reserved, reserved_path);
    CheckKeys(*reserved, reserved_path, reserved_keys);
    for (const auto& field : fields) {
        if (const auto it = reserved->find(field.key); field.reserved && it != reserved->end()) {
            ReadField(*it, MemberPath(reserved_path, field.key), field, container);
        }
    }
}

// "index" and "row" repeat the position in the list; a mismatch means the
// modder moved or dropped an entry and would otherwise lose track of it.
void Builder::ReadPosition(const Json& object, const std::string& path, const char* key,
                           int expected) const {
    const std::string key_path = MemberPath(path, key);
    const std::int64_t given =
        ReadInteger(Member(object, path, key), key_path, 0, std::numeric_limits<int>::max());
    if (given != expected) {
        Refuse(key_path, "is " + std::to_string(given) + " but this is entry " +
                             std::to_string(expected) + "; entries are listed in order from 0");
    }
}

void Builder::ReadName(const Json& pattern, const std::string& path, PatternName& name) const {
    const std::string name_path = MemberPath(path, kNameKey);
    const auto text_it = pattern.find(kNameKey);
    const auto bytes_it = pattern.find(kNameBytesKey);
    if (bytes_it == pattern.end()) {
        const std::string& text = ExpectString(Member(pattern, path, kNameKey), name_path);
        std::string why;
        const auto encoded = NameTextToName(text, code_page_, why);
        if (!encoded)
            Refuse(name_path, Quoted(text) + " " + why);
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

void Builder::ReadPattern(const Json& pattern, const std::string& path, int p) const {
    ExpectObject(pattern, path);
    CheckKeys(pattern, path, {kIndexKey, kNameKey, kNameBytesKey, kRowsKey, kConditionsKey});
    ReadPosition(pattern, path, kIndexKey, p);
    ReadName(pattern, path, file_.names[p]);
    const std::string rows_path = MemberPath(path, kRowsKey);
    const Json& rows = ExpectArray(Member(pattern, path, kRowsKey), rows_path, kRowCount);
    for (int r = 0; r < kRowCount; ++r) {
        const std::string row_path = ElementPath(rows_path, r);
        ExpectObject(rows[r], row_path);
        ReadPosition(rows[r], row_path, kRowKey, r);
        ReadFields(rows[r], row_path, RowFields(), RowBytes(file_, p, r), {kRowKey});
    }
    ReadFields(Member(pattern, path, kConditionsKey), MemberPath(path, kConditionsKey),
               ConditionFields(), ConditionBytes(file_, p), {});
}

void Builder::BuildFile() {
    const Json& root = doc_.root();
    ReadFields(root, "", FileFields(), FileBytes(file_), {kPatternsKey});
    const Json& patterns = ExpectArray(Member(root, "", kPatternsKey), kPatternsKey, kPatternCount);
    for (int p = 0; p < kPatternCount; ++p) {
        ReadPattern(patterns[p], ElementPath(kPatternsKey, p), p);
    }
}

}  // namespace

Json DumpToJson(const PatternFile& file, int code_page) {
    Json root = Json::object();
    DumpFields(root, FileFields(), FileBytes(file));
    Json patterns = Json::array();
    for (int p = 0; p < kPatternCount; ++p)
        patterns.push_back(DumpPattern(file, p, code_page));
    root[kPatternsKey] = std::move(patterns);
    return root;
}

std::unique_ptr<PatternFile> BuildFromJson(const LocatedJson& doc, JsonFault& fault,
                                           int code_page) {
    auto file = std::make_unique<PatternFile>();  // zeroed: absent reserved areas stay zero
    try {
        Builder(doc, *file, code_page).BuildFile();
    } catch (const Refusal& refusal) {
        fault = refusal.fault;
        return nullptr;
    }
    return file;
}

std::unique_ptr<PatternFile> ReadImageFromJson(std::string_view text, JsonFault& fault,
                                               int code_page) {
    const auto doc = ParseLocatedJson(text, fault);
    return doc ? BuildFromJson(*doc, fault, code_page) : nullptr;
}

}  // namespace velmark::cpftool
