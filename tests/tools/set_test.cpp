// cpftool set: batch edits over several files, held to a small model of the
// format of the test's own (offsets counted here, not taken from the field
// tables), and the refusals that must leave every file as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cpftool_binary.h"
#include "cpftool_fixtures.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

// The layout, counted by hand: 4 bytes of guard percent, 184 reserved, 100
// patterns of 40 rows of 44 bytes and 33 words of conditions, then 100 names
// of 40 bytes.
namespace model {
constexpr std::size_t kPatternsAt = 188;
constexpr std::size_t kPatternSize = 40 * 44 + 33 * 4;
constexpr std::size_t kNamesAt = kPatternsAt + 100 * kPatternSize;

constexpr std::size_t Row(int p, int r) {
    return kPatternsAt + static_cast<std::size_t>(p) * kPatternSize +
           static_cast<std::size_t>(r) * 44;
}
constexpr std::size_t Word(int p, int w) {
    return kPatternsAt + static_cast<std::size_t>(p) * kPatternSize + 40 * 44 +
           static_cast<std::size_t>(w) * 4;
}
constexpr std::size_t Name(int p) {
    return kNamesAt + static_cast<std::size_t>(p) * 40;
}
// Within a row.
constexpr std::size_t kType = 0;
constexpr std::size_t kParams = 2;  // ten 16-bit values
constexpr std::size_t kFlags = 24;
constexpr std::size_t kDpad = 32;
// Words of the conditions.
constexpr int kYAxisRef = 2;
constexpr int kGauge = 21;
constexpr int kWeight = 25;
// Codes.
constexpr std::uint8_t kSpecial = 16;
constexpr std::uint8_t kThrow = 17;
constexpr std::uint8_t kForward = 1;

static_assert(kNamesAt + 100 * 40 == 193388);

void Put(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}
std::uint64_t Get(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}
}  // namespace model

class CpftoolSet : public CpftoolBinary {
  protected:
    // Random files, with a few rows of each made Special/EX and pattern 2
    // named so that conditions find something.
    void SetUp() override {
        for (unsigned i = 0; i < kFiles; ++i) {
            std::string bytes = ImageText(*RandomImage(40 + i));
            for (int p = 0; p < 100; p += 3)
                bytes[model::Row(p, static_cast<int>(i + 1))] = static_cast<char>(model::kSpecial);
            std::memset(&bytes[model::Name(2)], 0, 40);
            std::memcpy(&bytes[model::Name(2)], "Rush Down", 9);
            originals_.push_back(bytes);
            WriteFile(WorkFile(FileName(i)), bytes);
        }
    }
    static std::string FileName(unsigned i) { return "f" + std::to_string(i) + ".cpf"; }
    std::string AllFiles() const {
        std::string names;
        for (unsigned i = 0; i < kFiles; ++i)
            names += " " + FileName(i);
        return names;
    }

    static constexpr unsigned kFiles = 3;
    std::vector<std::string> originals_;
};

TEST_F(CpftoolSet, BatchEditsMatchTheModel) {
    struct Case {
        const char* args;
        std::function<void(std::string&)> expected;  // the model's edit of one file
    };
    const Case cases[] = {
        {"'patterns[*].conditions.weight=50' 'patterns[3].rows[5].params[2]=-7' guard_percent=20",
         [](std::string& f) {
             for (int p = 0; p < 100; ++p)
                 model::Put(f, model::Word(p, model::kWeight), 50, 4);
             model::Put(f, model::Row(3, 5) + model::kParams + 2 * 2, 0xFFF9, 2);
             model::Put(f, 0, 20, 4);
         }},
        {"--where type=Special/EX 'patterns[10-19].rows[*].params[2]=7'",
         [](std::string& f) {
             for (int p = 10; p <= 19; ++p) {
                 for (int r = 0; r < 40; ++r) {
                     if (static_cast<std::uint8_t>(f[model::Row(p, r)]) == model::kSpecial)
                         model::Put(f, model::Row(p, r) + model::kParams + 2 * 2, 7, 2);
                 }
             }
         }},
        // Codes and names of choices, flags by name, a check box,
        // a name, several elements and patterns chosen by a list.
        {"'patterns[0].rows[0].flags=FLAG_END, FLAG_HOLD_BUTTON' 'patterns[0].rows[1].type=3' "
         "'patterns[0,4-5].rows[2].dpad=Fw' 'patterns[0].conditions.y_axis_ref=true' "
         "'patterns[0].name=Rush' 'patterns[1].rows[0].params[1-3]=-1' "
         // A choice named by a number: the name in JSON's quotes, else the code.
         "'patterns[0].conditions.gauge_status=\"1\"' 'patterns[1].conditions.gauge_status=1'",
         [](std::string& f) {
             model::Put(f, model::Row(0, 0) + model::kFlags, 0x11, 4);
             model::Put(f, model::Row(0, 1) + model::kType, 3, 1);
             for (const int p : {0, 4, 5})
                 model::Put(f, model::Row(p, 2) + model::kDpad, model::kForward, 1);
             model::Put(f, model::Word(0, model::kYAxisRef), 1, 4);
             std::memset(&f[model::Name(0)], 0, 40);
             std::memcpy(&f[model::Name(0)], "Rush", 4);
             for (int e = 1; e <= 3; ++e)
                 model::Put(f, model::Row(1, 0) + model::kParams + 2 * e, 0xFFFF, 2);
             model::Put(f, model::Word(0, model::kGauge), 2, 4);  // "1"
             model::Put(f, model::Word(1, model::kGauge), 1, 4);  // "0"
         }},
        // Conditions on the pattern's name and conditions choose patterns;
        // one on rows chooses the patterns with such a row.
        {"--where 'name~rush d' 'patterns[*].conditions.weight=5' "
         "'patterns[*].rows[0].type=Throw'",
         [](std::string& f) {
             model::Put(f, model::Word(2, model::kWeight), 5, 4);
             model::Put(f, model::Row(2, 0) + model::kType, model::kThrow, 1);
         }},
        {"--where 'type=Special/EX' --where 'weight>=0' 'patterns[*].conditions.y_axis_ref=0'",
         [](std::string& f) {
             for (int p = 0; p < 100; ++p) {
                 bool special = false;
                 for (int r = 0; r < 40; ++r)
                     special = special ||
                               static_cast<std::uint8_t>(f[model::Row(p, r)]) == model::kSpecial;
                 const auto weight =
                     static_cast<std::int32_t>(model::Get(f, model::Word(p, model::kWeight), 4));
                 if (special && weight >= 0)
                     model::Put(f, model::Word(p, model::kYAxisRef), 0, 4);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        for (unsigned i = 0; i < kFiles; ++i)
            WriteFile(WorkFile(FileName(i)), originals_[i]);
        const RunResult run = Run(std::string("set ") + c.args + AllFiles());
        EXPECT_EQ(run.status, kExitOk) << run.err;
        for (unsigned i = 0; i < kFiles; ++i) {
            SCOPED_TRACE(FileName(i));
            std::string expected = originals_[i];
            c.expected(expected);
            EXPECT_NE(expected, originals_[i]) << "the case changes nothing";
            EXPECT_TRUE(ReadFile(WorkFile(FileName(i))) == expected);
        }
    }
}

// Nothing is written when any assignment, condition or file is wrong: not
// the files before it, nor those after.
TEST_F(CpftoolSet, ARefusalWritesNothing) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"'patterns[0].rows[0].typo=1'", "patterns[0].rows[0].typo: no field \"typo\" here"},
        {"'patterns[0].rows[0].params[0]=40000'",
         "patterns[0].rows[0].params[0]: expected an integer from -32768 to 32767, got 40000"},
        {"'patterns[0].conditions.weight=150'",
         "patterns[0].conditions.weight: 150 is outside 0 to 100"},
        {"'patterns[0].rows[0].type=Nothing'", "\"Nothing\" is not in the Type table"},
        {"'patterns[0].rows[0].type=200'", "200 is not in the Type table"},
        {"'patterns[0].rows[0].flags=FLAG_NOPE'", "\"FLAG_NOPE\" is not a flag"},
        // What check would report is refused too: the editor would change it.
        {"'patterns[0].rows[0].flags=FLAG_END,bit 9'", "outside the seven known flags"},
        {"'patterns[0].conditions.y_axis_ref=2'", "2 is neither 0 nor 1"},
        {"'patterns[100].name=x'", "patterns[100].name: [100]: there are patterns 0 to 99"},
        {"'patterns[5-2].name=x'", "[5-2]: expected *, a number, A-B"},
        {"'patterns[0].rows[0].extra_value[1]=1'", "extra_value holds one value, not a list"},
        {"'patterns[0].name="
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'",
         "is 40 bytes"},
        {"'patterns[0].weight=1'", "a pattern holds name, rows[N] and conditions, not \"weight\""},
        {"weight=1", "weight: no field of the file is so named"},
        {"'patterns[0].rows[0].type=Throw' guard_percent=x", "guard_percent: expected an integer"},
        {"--where typo=1 guard_percent=1", "\"typo=1\": typo: no field of the file"},
        {"--where type=Throw guard_percent=1",
         "guard_percent is a field of the file, in no pattern or row"},
        {"--where 'type<Throw' 'patterns[0].name=x'", ""},  // choices compare by code: accepted
        {"--where 'flags<1' 'patterns[0].name=x'", "< does not compare flags"},
        {"--where 'type~Th' 'patterns[0].name=x'", "~ does not compare type"},
        {"'patterns[0].name=x' missing.cpf", "cannot open missing.cpf"},
        {"-o out.cpf 'patterns[0].name=x'", "-o writes one file; 3 were given"},
        {"'patterns[0].name'", "give one or more PATH=VALUE, then one or more pattern files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string files = std::string(c.message).empty() ? " f0.cpf" : AllFiles();
        const RunResult run = Run(std::string("set ") + c.args + files);
        if (std::string(c.message).empty()) {
            EXPECT_EQ(run.status, kExitOk) << run.err;
            WriteFile(WorkFile("f0.cpf"), originals_[0]);
            continue;
        }
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("cpftool: ", 0), 0u) << run.err;
        for (unsigned i = 0; i < kFiles; ++i)
            EXPECT_TRUE(ReadFile(WorkFile(FileName(i))) == originals_[i]) << FileName(i);
        EXPECT_EQ(FilesIn(work_).size(), kFiles);
    }
}

// A dry run prints what the edit would change as diff prints it, and
// writes nothing; -o writes the result elsewhere.
TEST_F(CpftoolSet, DryRunPrintsTheDiffOfWhatOutputWouldHold) {
    const std::string edit = " 'patterns[7].rows[*].dpad=Fw' 'patterns[7].name=Seven'";
    const RunResult one = Run("set --dry-run" + edit + " f0.cpf");
    EXPECT_EQ(one.status, kExitFound) << one.err;
    EXPECT_TRUE(ReadFile(WorkFile("f0.cpf")) == originals_[0]);
    EXPECT_EQ(FilesIn(work_).size(), kFiles);

    EXPECT_EQ(Run("set -o out.cpf" + edit + " f0.cpf").status, kExitOk);
    EXPECT_TRUE(ReadFile(WorkFile("f0.cpf")) == originals_[0]);
    const RunResult diff = Run("diff f0.cpf out.cpf");
    EXPECT_EQ(diff.status, kExitFound);
    EXPECT_EQ(one.out, diff.out);
    EXPECT_NE(one.out.find("-> \"Seven\"\n"), std::string::npos) << one.out;

    // Of several files, each line names its file.
    const RunResult many = Run("set -n" + edit + " f0.cpf f1.cpf");
    std::string expected;
    std::istringstream lines(diff.out);
    for (std::string line; std::getline(lines, line);)
        expected += "f0.cpf: " + line + "\n";
    EXPECT_EQ(many.out.substr(0, expected.size()), expected);
    EXPECT_NE(many.out.find("\nf1.cpf: pattern 7 "), std::string::npos);

    // Nothing to change: exit 0, and the file is not written again.
    const RunResult none = Run("set -n --where 'name=No Such Name' 'patterns[*].name=x' f0.cpf");
    EXPECT_EQ(none.status, kExitOk) << none.err;
    EXPECT_EQ(none.out, "");
}

}  // namespace
}  // namespace velmark::cpftool
