// Writes the pattern file format for other tools, from the field table the
// editor and cpftool use (document/field_table.h), so that no description
// can disagree with them: a Kaitai Struct description (.ksy) and a
// hex-editor pattern. Run by the build; a description is never edited by
// hand.
//
//   describe_format KSY_FILE PATTERN_FILE
//
// Index
//   [SECTION] Names
//   [SECTION] The layout, in file order
//   [SECTION] Kaitai Struct
//   [SECTION] Hex-editor pattern
//   [SECTION] Entry
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "document/choice_tables.h"
#include "document/field_table.h"
#include "document/pattern_file.h"

namespace velmark::formats {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Names
//-----------------------------------------------------------------------------

// An identifier both languages take, from a display name: lower case, words
// joined by "_", a leading digit guarded ("< 1/2" is "lt_1_2", "2A" "n2a").
std::string Identifier(std::string_view name) {
    std::string id;
    for (const char c : name) {
        if (c == '<') {
            id += "lt_";
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!id.empty() && id.back() != '_') {
            id += '_';
        }
    }
    while (!id.empty() && id.back() == '_')
        id.pop_back();
    if (id.empty() || std::isdigit(static_cast<unsigned char>(id.front())))
        id = "n" + id;
    return id;
}

// The ids of a table's entries, unique within it.
std::vector<std::string> EntryIds(const ChoiceTable& table) {
    std::vector<std::string> ids;
    for (int code = 0; code < table.count; ++code) {
        std::string id = Identifier(table.entries[code]);
        while (std::find(ids.begin(), ids.end(), id) != ids.end())
            id += "_" + std::to_string(code);
        ids.push_back(id);
    }
    return ids;
}

// A field's id: its key, or "reserved_" and the key (a byte offset or a
// word number) for a reserved one, as the JSON's "reserved" object names it.
std::string FieldId(const FieldDesc& field) {
    return field.reserved ? std::string("reserved_") + field.key : field.key;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

//-----------------------------------------------------------------------------
// [SECTION] The layout, in file order
//-----------------------------------------------------------------------------

// The fields of a container by offset, as they lie in the file.
std::vector<FieldDesc> InFileOrder(std::span<const FieldDesc> fields) {
    std::vector<FieldDesc> sorted(fields.begin(), fields.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FieldDesc& a, const FieldDesc& b) { return a.offset < b.offset; });
    return sorted;
}

// "u1", "s2", "u4", "s4": a value's type in both languages' spelling.
std::string IntegerType(const FieldDesc& field) {
    return (field.is_signed ? "s" : "u") + std::to_string(field.size);
}

// A field's description for people: its control's label, what kind of
// value it holds, and that a reserved field is carried unread.
std::string FieldDoc(const FieldDesc& field) {
    if (field.reserved)
        return "Reserved: never read by the editor, kept as it is.";
    std::string doc = field.label[0] != '\0' ? field.label : field.key;
    switch (field.kind) {
        case FieldKind::kCheck:
            doc += " (check box: 0 or 1 as the editor writes it)";
            break;
        case FieldKind::kSlider:
            doc += " (slider, 0 to 100 as the editor writes it)";
            break;
        case FieldKind::kChoice:
            doc += std::string(" (a code of the ") + field.table->title + " table; " +
                   (field.is_signed ? "-1" : "255") + " where nothing was chosen)";
            break;
        case FieldKind::kFlags:
            doc = "Flag word; the bits the editor knows are the instances flag_*";
            break;
        default:
            break;
    }
    return doc;
}

struct Container {
    const char* id;
    std::span<const FieldDesc> fields;
    const char* doc;
};

const Container kRow{"command_row", RowFields(), "One command row (44 bytes)."};
const Container kConditions{"operating_conditions", ConditionFields(),
                            "When the pattern is chosen: 33 words of 32 bits (132 bytes)."};

// The choice tables that the fields use, each once, in the order met.
std::vector<const ChoiceTable*> UsedTables() {
    std::vector<const ChoiceTable*> tables;
    for (const auto fields : {RowFields(), ConditionFields()}) {
        for (const FieldDesc& field : fields) {
            if (field.kind == FieldKind::kChoice &&
                std::find(tables.begin(), tables.end(), field.table) == tables.end()) {
                tables.push_back(field.table);
            }
        }
    }
    return tables;
}

// The first field that takes its codes from `table`; a table is used only
// by fields of one width, which its enum then has.
const FieldDesc& FieldUsing(const ChoiceTable& table) {
    for (const auto fields : {RowFields(), ConditionFields()}) {
        for (const FieldDesc& field : fields) {
            if (field.table == &table)
                return field;
        }
    }
    return RowFields().front();  // not reached: only used tables are asked for
}

// "flag_end" for FLAG_END.
std::string FlagId(const FlagDesc& flag) {
    return Identifier(flag.name);
}

//-----------------------------------------------------------------------------
// [SECTION] Kaitai Struct
//-----------------------------------------------------------------------------

void KsyField(std::ostream& out, const FieldDesc& field, const char* indent) {
    out << indent << "- id: " << FieldId(field) << "\n";
    if (field.kind == FieldKind::kBytes) {
        out << indent << "  size: " << field.size << "\n";
    } else {
        out << indent << "  type: " << IntegerType(field) << "\n";
        if (field.kind == FieldKind::kChoice)
            out << indent << "  enum: " << Identifier(field.table->title) << "\n";
        if (field.count > 1) {
            out << indent << "  repeat: expr\n"
                << indent << "  repeat-expr: " << field.count << "\n";
        }
    }
    out << indent << "  doc: " << Quoted(FieldDoc(field)) << "\n";
}

void KsyContainer(std::ostream& out, const Container& container) {
    out << "  " << container.id << ":\n    doc: " << Quoted(container.doc) << "\n    seq:\n";
    for (const FieldDesc& field : InFileOrder(container.fields))
        KsyField(out, field, "      ");
    bool has_flags = false;
    for (const FieldDesc& field : container.fields)
        has_flags = has_flags || field.kind == FieldKind::kFlags;
    if (!has_flags)
        return;
    out << "    instances:\n";
    for (const FlagDesc& flag : FlagFields()) {
        char mask[16];
        std::snprintf(mask, sizeof mask, "0x%08x", static_cast<unsigned>(flag.mask));
        out << "      " << FlagId(flag) << ":\n        value: (flags & " << mask
            << ") != 0\n        doc: " << Quoted(flag.label) << "\n";
    }
}

std::string Ksy() {
    std::ostringstream out;
    const FieldDesc& guard = FileFields()[FileField("guard_percent")];
    const FieldDesc& reserved = FileFields()[FileField("4")];
    out << "# Generated from the editor's field table by describe_format; do not edit.\n"
        << "meta:\n  id: velmark_pattern_file\n  title: Velmark pattern file\n"
        << "  file-extension: cpf\n  endian: le\n"
        << "doc: |\n"
        << "  A pattern file: the behaviour patterns the computer-controlled opponent\n"
        << "  follows. A fixed image of " << kPatternFileSize
        << " bytes with no header: one setting, " << kPatternCount << " patterns\n"
        << "  of " << kRowCount << " command rows and one block of operating conditions each, and "
        << kPatternCount << " names.\n"
        << "  Names are text in the system's ANSI code page (1252 unless set otherwise).\n"
        << "seq:\n";
    KsyField(out, guard, "  ");
    KsyField(out, reserved, "  ");
    out << "  - id: patterns\n    type: pattern\n    repeat: expr\n    repeat-expr: "
        << kPatternCount << "\n"
        << "  - id: names\n    type: pattern_name\n    size: " << kNameSize
        << "\n    repeat: expr\n    repeat-expr: " << kPatternCount << "\n"
        << "types:\n"
        << "  pattern:\n    seq:\n      - id: rows\n        type: command_row\n"
        << "        repeat: expr\n        repeat-expr: " << kRowCount << "\n"
        << "      - id: conditions\n        type: operating_conditions\n";
    KsyContainer(out, kRow);
    KsyContainer(out, kConditions);
    out << "  pattern_name:\n    doc: " << Quoted("A pattern's name: text ended by a NUL.") << "\n"
        << "    seq:\n      - id: raw\n        size: " << kNameSize << "\n"
        << "    instances:\n      text:\n        pos: 0\n        size: " << kNameSize
        << "\n        type: strz\n        encoding: windows-1252\n";
    out << "enums:\n";
    for (const ChoiceTable* table : UsedTables()) {
        out << "  " << Identifier(table->title) << ":\n";
        const auto ids = EntryIds(*table);
        for (int code = 0; code < table->count; ++code) {
            out << "    " << code << ":\n      id: " << ids[code]
                << "\n      doc: " << Quoted(table->entries[code]) << "\n";
        }
    }
    return out.str();
}

//-----------------------------------------------------------------------------
// [SECTION] Hex-editor pattern
//-----------------------------------------------------------------------------

// The pattern language's spelling of an integer type: u8, s16, u32, s32.
std::string PatternType(const FieldDesc& field) {
    return (field.is_signed ? "s" : "u") + std::to_string(8 * field.size);
}

// A type name in the pattern language's habit: "command_row" as CommandRow.
std::string TypeName(std::string_view id) {
    std::string name;
    bool upper = true;
    for (const char c : id) {
        if (c == '_') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name;
}

void PatternField(std::ostream& out, const FieldDesc& field) {
    out << "    ";
    if (field.kind == FieldKind::kBytes) {
        out << "u8 " << FieldId(field) << "[" << field.size << "]";
    } else if (field.kind == FieldKind::kFlags) {
        out << "Flags " << FieldId(field);
    } else if (field.kind == FieldKind::kChoice) {
        out << TypeName(Identifier(field.table->title)) << " " << FieldId(field);
    } else {
        out << PatternType(field) << " " << FieldId(field);
        if (field.count > 1)
            out << "[" << field.count << "]";
    }
    out << ";  // " << FieldDoc(field) << "\n";
}

std::string HexPattern() {
    std::ostringstream out;
    out << "// Generated from the editor's field table by describe_format; do not edit.\n"
        << "// A pattern file (.cpf), " << kPatternFileSize
        << " bytes with no header, for a hex editor's pattern language.\n"
        << "#pragma endian little\n\n";
    for (const ChoiceTable* table : UsedTables()) {
        out << "enum " << TypeName(Identifier(table->title)) << " : "
            << PatternType(FieldUsing(*table)) << " {\n";
        const auto ids = EntryIds(*table);
        for (int code = 0; code < table->count; ++code)
            out << "    " << ids[code] << " = " << code << ",  // " << table->entries[code] << "\n";
        out << "};\n\n";
    }
    out << "bitfield Flags {\n";
    int bit = 0;
    for (const FlagDesc& flag : FlagFields()) {
        const int at = std::countr_zero(flag.mask);
        if (at > bit)
            out << "    padding : " << at - bit << ";\n";
        out << "    " << FlagId(flag) << " : 1;  // " << flag.label << "\n";
        bit = at + 1;
    }
    if (bit < 32)
        out << "    padding : " << 32 - bit << ";\n";
    out << "};\n\n";
    for (const Container& container : {kRow, kConditions}) {
        out << "// " << container.doc << "\nstruct " << TypeName(container.id) << " {\n";
        for (const FieldDesc& field : InFileOrder(container.fields))
            PatternField(out, field);
        out << "};\n\n";
    }
    out << "struct Pattern {\n    CommandRow rows[" << kRowCount
        << "];\n    OperatingConditions conditions;\n};\n\n"
        << "struct PatternName {\n    char text[" << kNameSize
        << "];  // ended by a NUL, in the ANSI code page\n};\n\n"
        << "struct PatternFile {\n";
    for (const FieldDesc& field : InFileOrder(FileFields()))
        PatternField(out, field);
    out << "    Pattern patterns[" << kPatternCount << "];\n    PatternName names[" << kPatternCount
        << "];\n};\n\nPatternFile file @ 0x00;\n";
    return out.str();
}

//-----------------------------------------------------------------------------
// [SECTION] Entry
//-----------------------------------------------------------------------------

bool WriteFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "describe_format: cannot write %s\n", path);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace velmark::formats

int main(int argc, char** argv) {
    using namespace velmark::formats;
    if (argc != 3) {
        std::fprintf(stderr, "usage: describe_format KSY_FILE PATTERN_FILE\n");
        return 2;
    }
    return WriteFile(argv[1], Ksy()) && WriteFile(argv[2], HexPattern()) ? 0 : 1;
}
