// The JSON keys, pinned once against docs/json-format.md. Dump and build
// share their names through the field tables, so a misspelt key survives
// every round trip; here the documentation's tables are the reference, and
// both the tables and what a dump really writes must agree with them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cpftool_fixtures.h"
#include "document/field_table.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

using KeySet = std::set<std::string>;

std::string ReadDoc() {
    std::ifstream in(VELMARK_DOCS "/json-format.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The backticked keys of the first column of each "| Key | Value |" table,
// keyed by the line or heading that introduces the table ("A pattern:",
// "A whole file", ...).
std::map<std::string, KeySet> DocumentedKeyTables(const std::string& doc) {
    std::map<std::string, KeySet> tables;
    std::istringstream lines(doc);
    std::string line, previous;
    bool in_code = false;
    KeySet* table = nullptr;
    const std::regex key("`([^`]+)`");
    while (std::getline(lines, line)) {
        if (line.rfind("```", 0) == 0) {
            in_code = !in_code;
            continue;
        }
        if (in_code)
            continue;
        if (line == "| Key | Value |") {
            table = &tables[previous];
        } else if (table && line.rfind("| `", 0) == 0) {
            const std::string first = line.substr(0, line.find(" |", 2));
            for (std::sregex_iterator it(first.begin(), first.end(), key), end; it != end; ++it)
                table->insert((*it)[1]);
        } else if (line.rfind("|", 0) != 0) {
            table = nullptr;
            if (!line.empty())
                previous = line.substr(line.find_first_not_of("# "));
        }
    }
    return tables;
}

// The flag names of the "| Name | Check box |" table, with their captions.
std::map<std::string, std::string> DocumentedFlags(const std::string& doc) {
    std::map<std::string, std::string> flags;
    const std::regex row(R"re(\| `(FLAG_[A-Z_]+)` \| "([^"]+)")re");
    for (std::sregex_iterator it(doc.begin(), doc.end(), row), end; it != end; ++it)
        flags[(*it)[1]] = (*it)[2];
    return flags;
}

// The keys of a container's non-reserved fields, and "reserved" where it has some.
KeySet TableKeys(std::span<const FieldDesc> fields) {
    KeySet keys;
    for (const FieldDesc& field : fields)
        keys.insert(field.reserved ? "reserved" : field.key);
    return keys;
}

KeySet Union(KeySet a, const KeySet& b) {
    a.insert(b.begin(), b.end());
    return a;
}

KeySet KeysOf(const Json& object) {
    KeySet keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

TEST(JsonKeys, TheDocumentedTablesAreTheFieldTablesAndNothingElse) {
    const std::string doc = ReadDoc();
    ASSERT_FALSE(doc.empty()) << "docs/json-format.md not found";
    const auto tables = DocumentedKeyTables(doc);
    const std::map<std::string, KeySet> expected = {
        {"A whole file", Union(TableKeys(FileFields()), {"code_page", "patterns"})},
        {"A pattern:", {"index", "name", "name_bytes", "rows", "conditions"}},
        {"A command row:", Union(TableKeys(RowFields()), {"row"})},
        {"The conditions, each a number from -2147483648 to 2147483647 unless said:",
         TableKeys(ConditionFields())},
        // The --json reports, keyed as the test below finds them written.
        {"`cpftool diff --json A B`:", {"changes"}},
        {"A change:", {"path", "old", "new"}},
        {"`cpftool check --json FILE...`:", {"files", "summary"}},
        {"A checked file:", {"file", "findings", "trouble"}},
        {"A finding:", {"path", "value", "problem"}},
        {"The summary:", {"files", "with_findings", "findings", "unreadable"}},
        {"`cpftool find --json CONDITION... FILE...`:", {"matches"}},
        {"A match:", {"file", "path", "values"}},
    };
    EXPECT_EQ(tables, expected);

    std::map<std::string, std::string> flags;
    for (const FlagDesc& flag : FlagFields())
        flags[flag.name] = flag.label;
    EXPECT_EQ(DocumentedFlags(doc), flags);
}

// Every key a dump writes, at each level, is a documented one: a key that
// only the code knows is caught even where it comes from no field table.
TEST(JsonKeys, ADumpWritesOnlyDocumentedKeys) {
    const auto tables = DocumentedKeyTables(ReadDoc());
    auto file = RandomImage(7);  // reserved areas set, names without a NUL
    const Json dump = Json::parse(DumpText(*file, 1252));
    const auto documented = [&](const char* title) {
        const auto it = tables.find(title);
        return it == tables.end() ? KeySet{} : it->second;
    };
    const auto expect_within = [](const KeySet& written, const KeySet& allowed) {
        for (const std::string& key : written)
            EXPECT_TRUE(allowed.count(key)) << "undocumented key \"" << key << "\"";
    };
    expect_within(KeysOf(dump), documented("A whole file"));
    for (const Json& pattern : dump.at("patterns")) {
        expect_within(KeysOf(pattern), documented("A pattern:"));
        for (const Json& row : pattern.at("rows"))
            expect_within(KeysOf(row), documented("A command row:"));
        expect_within(
            KeysOf(pattern.at("conditions")),
            documented(
                "The conditions, each a number from -2147483648 to 2147483647 unless said:"));
    }
}

// What diff, check and find write with --json: every key at each level is a
// documented one, and every documented one is written.
TEST(JsonKeys, TheJsonReportsWriteTheDocumentedKeys) {
    const auto tables = DocumentedKeyTables(ReadDoc());
    const auto documented = [&](const char* title) {
        const auto it = tables.find(title);
        return it == tables.end() ? KeySet{"(no table)"} : it->second;
    };
    ScratchFolder folder;
    const auto random = RandomImage(9);  // findings, names without an end
    const std::string a = folder / "a.cpf";
    const std::string b = folder / "b.cpf";
    std::ofstream(a, std::ios::binary) << ImageText(*ZeroImage());
    std::ofstream(b, std::ios::binary) << ImageText(*random);
    const auto run = [](auto command, const auto& request) {
        std::ostringstream out;
        std::ostringstream err;
        command(request, out, err);
        return Json::parse(out.str(), nullptr, false);
    };

    const Json diff = run(RunDiff, DiffRequest{a, b, false, true});
    EXPECT_EQ(KeysOf(diff), documented("`cpftool diff --json A B`:"));
    ASSERT_FALSE(diff["changes"].empty());
    KeySet change_keys;
    for (const Json& change : diff["changes"])
        change_keys.merge(KeysOf(change));
    EXPECT_EQ(change_keys, documented("A change:"));

    const Json check = run(RunCheck, CheckRequest{{a, b, folder / "missing.cpf"}, false, true});
    EXPECT_EQ(KeysOf(check), documented("`cpftool check --json FILE...`:"));
    KeySet file_keys;
    KeySet finding_keys;
    for (const Json& file : check["files"]) {
        file_keys.merge(KeysOf(file));
        for (const Json& finding : file.value("findings", Json::array()))
            finding_keys.merge(KeysOf(finding));
    }
    EXPECT_EQ(file_keys, documented("A checked file:"));
    EXPECT_EQ(finding_keys, documented("A finding:"));
    EXPECT_EQ(KeysOf(check["summary"]), documented("The summary:"));

    const Json find = run(RunFind, FindRequest{{"type=Do Nothing", a}, true});
    EXPECT_EQ(KeysOf(find), documented("`cpftool find --json CONDITION... FILE...`:"));
    ASSERT_FALSE(find["matches"].empty());
    EXPECT_EQ(KeysOf(find["matches"][0]), documented("A match:"));
}

}  // namespace
}  // namespace velmark::cpftool
