#include "document/choice_tables.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/json_keys.h"
#include "tools/cpftool/json_text.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

using namespace json_keys;

// A choice as its name, which is what a modder edits; the code only where
// the table has no name for it.
Json ChoiceToJson(const ChoiceTable& table, std::int64_t code) {
    if (const char* name = ChoiceName(table, code))
        return name;
    return code;
}

// Every set bit by name, the bits the editor does not know as "bit N", so
// that the list alone gives the whole word back.
Json FlagsToJson(std::uint32_t word) {
    Json set = Json::array();
    for (int bit = 0; bit < 32; ++bit) {
        if (word & (std::uint32_t{1} << bit))
            set.push_back(FlagWordName(bit));
    }
    return set;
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

// Room for `count` more members of `object`. An object's members sit in a
// vector whose keys are const, so growing it copies every member, deep:
// without room, adding the conditions after the rows would copy all rows.
void ReserveMembers(Json& object, std::size_t count) {
    auto& members = object.get_ref<Json::object_t&>();
    members.reserve(members.size() + count);
}

void DumpFields(Json& object, std::span<const FieldDesc> fields,
                std::span<const std::byte> container) {
    ReserveMembers(object, fields.size() + 1);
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

// The members of pattern `p` after its index: name, rows, conditions.
void DumpPatternBody(Json& pattern, const PatternFile& file, int p, int code_page) {
    ReserveMembers(pattern, 4);  // name, name_bytes, rows, conditions
    const PatternName& name = file.names[p];
    pattern[kNameKey] = NameText(name, code_page);
    if (!NameTextIsEnough(name, code_page)) {
        pattern[kNameBytesKey] = HexBytes(std::as_bytes(std::span(name.text)));
    }
    Json rows = Json::array();
    rows.get_ref<Json::array_t&>().reserve(kRowCount);
    for (int r = 0; r < kRowCount; ++r) {
        Json row = {{kRowKey, r}};
        DumpFields(row, RowFields(), RowBytes(file, p, r));
        rows.push_back(std::move(row));
    }
    pattern[kRowsKey] = std::move(rows);
    Json conditions = Json::object();
    DumpFields(conditions, ConditionFields(), ConditionBytes(file, p));
    pattern[kConditionsKey] = std::move(conditions);
}

// The members of the whole dump before its patterns.
Json DumpHead(const PatternFile& file, int code_page) {
    Json root = {{kCodePageKey, code_page}};
    DumpFields(root, FileFields(), FileBytes(file));
    return root;
}

// Pattern `p` as an element of the whole dump's patterns.
Json DumpPattern(const PatternFile& file, int p, int code_page) {
    Json pattern = {{kIndexKey, p}};
    DumpPatternBody(pattern, file, p, code_page);
    return pattern;
}

}  // namespace

Json DumpToJson(const PatternFile& file, int code_page) {
    Json root = DumpHead(file, code_page);
    ReserveMembers(root, 1);
    Json patterns = Json::array();
    patterns.get_ref<Json::array_t&>().reserve(kPatternCount);
    for (int p = 0; p < kPatternCount; ++p)
        patterns.push_back(DumpPattern(file, p, code_page));
    root[kPatternsKey] = std::move(patterns);
    return root;
}

std::string DumpToText(const PatternFile& file, int code_page) {
    return PrettyJsonWithArray(
        DumpHead(file, code_page), kPatternsKey, kPatternCount,
        [&](std::size_t p) { return DumpPattern(file, static_cast<int>(p), code_page); });
}

Json DumpPatternToJson(const PatternFile& file, int p, int code_page) {
    Json root = {{kCodePageKey, code_page}};
    DumpPatternBody(root, file, p, code_page);
    return root;
}

Json FieldValueToJson(std::span<const std::byte> container, const FieldDesc& field, int element) {
    return ValueToJson(container, field, element);
}

}  // namespace velmark::cpftool
