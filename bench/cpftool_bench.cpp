// cpftool's dump and build of a whole pattern file, the way a modder runs
// them over a folder, each beside the least a program could do for the same
// bytes in and out:
//   dump:  read the file, format the same JSON text straight into one
//          buffer (std::to_chars, no tree), write it durably;
//   build: read the JSON, parse it with nlohmann-json's SAX interface into
//          the image (no tree), write the image durably.
// The image is random with every byte non-zero, so every value is written
// and read: the worst case for both directions. Before timing, each floor's
// result is compared with cpftool's, so the floor does the same work.
//
// Index
//   [SECTION] Files
//   [SECTION] Dump floor
//   [SECTION] Build floor
//   [SECTION] Benchmarks
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/codepage.h"
#include "document/pattern_file.h"
#include "tools/cpftool/commands.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/json_text.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::bench {
namespace {

using namespace velmark::cpftool;

//-----------------------------------------------------------------------------
// [SECTION] Files
//-----------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "cpftool_bench: %s\n", what.c_str());
    std::exit(1);
}

// A folder of its own in the current directory: the build's disk.
class BenchFolder {
  public:
    BenchFolder() {
        char pattern[] = "cpftool_bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            Fail("cannot make a folder");
        path_ = std::filesystem::absolute(pattern).string();
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

const PatternFile& RandomImage() {
    static const std::unique_ptr<PatternFile> image = [] {
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> non_zero(1, 255);
        std::vector<unsigned char> bytes(kPatternFileSize);
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(non_zero(random));
        auto file = std::make_unique<PatternFile>();
        ReplaceFromBytes(*file, bytes.data(), bytes.size());
        return file;
    }();
    return *image;
}

void WriteWhole(const std::string& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out.flush())
        Fail("cannot write " + path);
}

std::string_view Bytes(const PatternFile& image) {
    const auto bytes = ImageBytes(image);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The random pattern file and its dump, written once.
const std::string& RandomFile() {
    static const std::string path = [] {
        std::string p = Folder().File("random.cpf");
        WriteWhole(p, Bytes(RandomImage()));
        return p;
    }();
    return path;
}

const std::string& RandomJsonText() {
    static const std::string text = PrettyJson(DumpToJson(RandomImage()));
    return text;
}

const std::string& RandomJson() {
    static const std::string path = [] {
        std::string p = Folder().File("random.json");
        WriteWhole(p, RandomJsonText());
        return p;
    }();
    return path;
}

// open, fstat, read, close.
void RawReadInto(const std::string& path, std::string& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        Fail("cannot open " + path);
    buffer.resize(static_cast<std::size_t>(status.st_size));
    if (::read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
        Fail("cannot read " + path);
    ::close(fd);
}

// A new file written, flushed, closed, renamed over the old one, and the
// folder flushed: as durable as cpftool's own writes.
void RawDurableWrite(const std::string& path, std::string_view data) {
    const std::string temporary = path + ".raw";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        Fail("cannot write " + path);
    }
    const int folder = ::open(Folder().path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

//-----------------------------------------------------------------------------
// [SECTION] Dump floor
//-----------------------------------------------------------------------------

// The dump's layout rules: a container at most two levels deep stays on one
// line when the line stays under 200 columns; otherwise one member a line.
constexpr std::size_t kLineWidth = 200;
constexpr int kIndent = 2;

class Formatter {
  public:
    explicit Formatter(std::string& out) : out_(out) {}

    void Number(std::int64_t value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
    }
    void Plain(std::string_view text) {  // a string that needs no escape
        out_ += '"';
        out_ += text;
        out_ += '"';
    }
    void Raw(std::string_view text) { out_ += text; }
    void Hex(std::span<const std::byte> bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                out_ += ' ';
            const auto byte = static_cast<unsigned>(bytes[i]);
            out_ += kDigits[byte >> 4];
            out_ += kDigits[byte & 15];
        }
        out_ += '"';
    }

    // A container whose members `body(sink)` gives; `sink.Member(key, value)`
    // in an object, `sink.Element(value)` in an array, where `value(indent,
    // used)` writes the member's value. `shallow`: at most two levels deep,
    // so it may stay on one line.
    template <class Body>
    void Container(bool object, bool shallow, int indent, std::size_t used, Body body) {
        if (shallow) {
            const std::size_t start = out_.size();
            Sink inline_sink{*this, true, indent};
            out_ += object ? '{' : '[';
            body(inline_sink);
            out_ += object ? '}' : ']';
            if (used + (out_.size() - start) < kLineWidth)
                return;
            out_.resize(start);
        }
        Sink block{*this, false, indent};
        out_ += object ? '{' : '[';
        body(block);
        out_ += '\n';
        out_.append(static_cast<std::size_t>(indent), ' ');
        out_ += object ? '}' : ']';
    }

    struct Sink {
        Formatter& f;
        bool on_one_line;
        int indent;
        bool first = true;

        // Returns the column the value starts at.
        std::size_t Begin() {
            std::string& out = f.out_;
            if (on_one_line) {
                if (!first)
                    out += ", ";
            } else {
                out += first ? "\n" : ",\n";
                out.append(static_cast<std::size_t>(indent + kIndent), ' ');
            }
            first = false;
            return static_cast<std::size_t>(indent + kIndent);
        }
        template <class Value>
        void Member(std::string_view key, Value value) {
            std::size_t used = Begin();
            f.Plain(key);
            f.out_ += ": ";
            used += key.size() + 4;
            value(indent + kIndent, used);
        }
        template <class Value>
        void Element(Value value) {
            value(indent + kIndent, Begin());
        }
    };

  private:
    std::string& out_;
};

class DumpFloor {
  public:
    DumpFloor() {
        for (int bit = 0; bit < 32; ++bit)
            flag_names_[bit] = FlagWordName(bit);
    }

    void Dump(const PatternFile& file, int code_page, std::string& out) {
        out.clear();
        Formatter f(out);
        f.Container(true, false, 0, 0, [&](Formatter::Sink& root) {
            root.Member("code_page", [&](int, std::size_t) { f.Number(code_page); });
            Fields(f, root, FileFields(), FileBytes(file));
            root.Member("patterns", [&](int indent, std::size_t used) {
                f.Container(false, false, indent, used, [&](Formatter::Sink& patterns) {
                    for (int p = 0; p < kPatternCount; ++p)
                        patterns.Element([&](int i, std::size_t u) { Pattern(f, file, p, i, u); });
                });
            });
        });
        out += '\n';
    }

  private:
    void Pattern(Formatter& f, const PatternFile& file, int p, int indent, std::size_t used) {
        const int code_page = ActiveCodePage();
        f.Container(true, false, indent, used, [&](Formatter::Sink& pattern) {
            pattern.Member("index", [&](int, std::size_t) { f.Number(p); });
            const PatternName& name = file.names[p];
            // A hundred names: the shared decoding and quoting, not worth a copy.
            pattern.Member("name",
                           [&](int, std::size_t) { f.Raw(QuotedText(NameText(name, code_page))); });
            if (!NameTextIsEnough(name, code_page)) {
                pattern.Member("name_bytes", [&](int, std::size_t) {
                    f.Hex(std::as_bytes(std::span(name.text)));
                });
            }
            pattern.Member("rows", [&](int i, std::size_t u) {
                f.Container(false, false, i, u, [&](Formatter::Sink& rows) {
                    for (int r = 0; r < kRowCount; ++r) {
                        rows.Element([&](int ri, std::size_t ru) {
                            f.Container(true, true, ri, ru, [&](Formatter::Sink& row) {
                                row.Member("row", [&](int, std::size_t) { f.Number(r); });
                                Fields(f, row, RowFields(), RowBytes(file, p, r));
                            });
                        });
                    }
                });
            });
            pattern.Member("conditions", [&](int i, std::size_t u) {
                f.Container(true, true, i, u, [&](Formatter::Sink& conditions) {
                    Fields(f, conditions, ConditionFields(), ConditionBytes(file, p));
                });
            });
        });
    }

    void Fields(Formatter& f, Formatter::Sink& sink, std::span<const FieldDesc> fields,
                std::span<const std::byte> bytes) {
        bool any_reserved = false;
        for (const auto& field : fields) {
            if (field.reserved) {
                any_reserved = any_reserved || !FieldIsZero(bytes, field);
                continue;
            }
            sink.Member(field.key, [&](int i, std::size_t u) { Field(f, field, bytes, i, u); });
        }
        if (!any_reserved)
            return;
        sink.Member("reserved", [&](int i, std::size_t u) {
            f.Container(true, true, i, u, [&](Formatter::Sink& reserved) {
                for (const auto& field : fields) {
                    if (field.reserved && !FieldIsZero(bytes, field)) {
                        reserved.Member(field.key, [&](int ri, std::size_t ru) {
                            Field(f, field, bytes, ri, ru);
                        });
                    }
                }
            });
        });
    }

    void Field(Formatter& f, const FieldDesc& field, std::span<const std::byte> bytes, int indent,
               std::size_t used) {
        if (field.count == 1) {
            Value(f, field, bytes, 0, indent, used);
            return;
        }
        f.Container(false, true, indent, used, [&](Formatter::Sink& values) {
            for (int e = 0; e < field.count; ++e)
                values.Element([&](int i, std::size_t u) { Value(f, field, bytes, e, i, u); });
        });
    }

    void Value(Formatter& f, const FieldDesc& field, std::span<const std::byte> bytes, int element,
               int indent, std::size_t used) {
        if (field.kind == FieldKind::kBytes) {
            f.Hex(FieldBytes(bytes, field));
            return;
        }
        const std::int64_t value = ReadValue(bytes, field, element);
        switch (field.kind) {
            case FieldKind::kChoice:
                if (const char* name = ChoiceName(*field.table, value))
                    f.Plain(name);
                else
                    f.Number(value);
                return;
            case FieldKind::kFlags:
                f.Container(false, true, indent, used, [&](Formatter::Sink& set) {
                    for (int bit = 0; bit < 32; ++bit) {
                        if (value & (std::int64_t{1} << bit))
                            set.Element([&](int, std::size_t) { f.Plain(flag_names_[bit]); });
                    }
                });
                return;
            case FieldKind::kCheck:
                if (value == 0 || value == 1)
                    f.Raw(value == 1 ? "true" : "false");
                else
                    f.Number(value);
                return;
            default:
                f.Number(value);
        }
    }

    std::array<std::string, 32> flag_names_;
};

//-----------------------------------------------------------------------------
// [SECTION] Build floor
//-----------------------------------------------------------------------------

// Values go straight from the parser into the image; the handler knows the
// shape of a dump and takes nothing else.
class BuildFloor : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit BuildFloor(PatternFile& file) : file_(file) {}

    bool null() override { return false; }
    bool boolean(bool value) override { return Integer(value ? 1 : 0); }
    bool number_integer(number_integer_t value) override { return Integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return value <= INT64_MAX && Integer(static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return false; }
    bool binary(binary_t&) override { return false; }

    bool string(string_t& text) override {
        Frame& top = stack_.back();
        if (top.where == kFlagList) {
            const std::uint32_t mask = FlagWordMask(text);
            flags_ |= mask;
            return mask != 0;
        }
        if (top.where == kPattern) {
            if (key_ == "name") {
                name_ = std::move(text);
                return true;
            }
            name_bytes_ = key_ == "name_bytes";
            return name_bytes_ &&
                   Hex(text, std::as_writable_bytes(std::span(file_.names[top.index].text)));
        }
        const FieldDesc* field = Find(top);
        if (field == nullptr)
            return false;
        if (field->kind == FieldKind::kBytes) {
            const auto area =
                top.bytes.subspan(field->offset, static_cast<std::size_t>(field->size));
            return Hex(text, area);
        }
        if (field->kind != FieldKind::kChoice)
            return false;
        const int code = ChoiceCode(*field->table, text.c_str());
        if (code < 0)
            return false;
        WriteValue(top.bytes, *field, 0, code);
        return true;
    }

    bool start_object(std::size_t) override {
        if (stack_.empty()) {
            stack_.push_back({kRoot, FileBytes(file_), FileFields()});
            return true;
        }
        Frame& top = stack_.back();
        switch (top.where) {
            case kPatterns:
                stack_.push_back({kPattern, {}, {}, nullptr, top.index++});
                return stack_.back().index < kPatternCount;
            case kRows: {
                const int pattern = stack_[stack_.size() - 2].index;
                const int row = top.index++;
                if (row >= kRowCount)
                    return false;
                stack_.push_back({kRow, RowBytes(file_, pattern, row), RowFields()});
                return true;
            }
            case kPattern:
                if (key_ != "conditions")
                    return false;
                stack_.push_back(
                    {kConditions, ConditionBytes(file_, top.index), ConditionFields()});
                return true;
            case kRoot:
            case kRow:
            case kConditions:
                if (key_ != "reserved")
                    return false;
                stack_.push_back({kReserved, top.bytes, top.fields});
                return true;
            default:
                return false;
        }
    }
    bool end_object() override {
        const Frame top = stack_.back();
        stack_.pop_back();
        return top.where != kPattern || Name(file_.names[top.index]);
    }
    bool start_array(std::size_t) override {
        Frame& top = stack_.back();
        if (top.where == kRoot && key_ == "patterns") {
            stack_.push_back({kPatterns, {}, {}, nullptr, 0});
            return true;
        }
        if (top.where == kPattern && key_ == "rows") {
            stack_.push_back({kRows, {}, {}, nullptr, 0});
            return true;
        }
        const FieldDesc* field = Find(top);
        if (field == nullptr)
            return false;
        if (field->kind == FieldKind::kFlags) {
            flags_ = 0;
            stack_.push_back({kFlagList, top.bytes, {}, field});
            return true;
        }
        if (field->count == 1)
            return false;
        stack_.push_back({kValues, top.bytes, {}, field, 0});
        return true;
    }
    bool end_array() override {
        const Frame top = stack_.back();
        stack_.pop_back();
        if (top.where == kFlagList)
            WriteValue(top.bytes, *top.field, 0, flags_);
        if (top.where == kValues)
            return top.index == top.field->count;
        return true;
    }
    bool key(string_t& key) override {
        key_ = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    enum Where {
        kRoot,
        kPatterns,
        kPattern,
        kRows,
        kRow,
        kConditions,
        kReserved,
        kValues,
        kFlagList
    };
    struct Frame {
        Where where;
        std::span<std::byte> bytes;
        std::span<const FieldDesc> fields;
        const FieldDesc* field = nullptr;
        int index = 0;
    };

    const FieldDesc* Find(const Frame& frame) const {
        const bool reserved = frame.where == kReserved;
        for (const auto& field : frame.fields) {
            if (field.reserved == reserved && key_ == field.key)
                return &field;
        }
        return nullptr;
    }

    bool Integer(std::int64_t value) {
        Frame& top = stack_.back();
        if (top.where == kValues) {
            if (top.index >= top.field->count || value < MinValue(*top.field) ||
                value > MaxValue(*top.field)) {
                return false;
            }
            WriteValue(top.bytes, *top.field, top.index++, value);
            return true;
        }
        if (top.where == kRoot && key_ == "code_page") {
            code_page_ = static_cast<int>(value);
            return true;
        }
        if ((top.where == kPattern && key_ == "index") || (top.where == kRow && key_ == "row"))
            return true;
        const FieldDesc* field = Find(top);
        if (field == nullptr || field->kind == FieldKind::kBytes || value < MinValue(*field) ||
            value > MaxValue(*field)) {
            return false;
        }
        WriteValue(top.bytes, *field, 0, value);
        return true;
    }

    // The name's text, unless name_bytes gave the bytes; then the text must
    // be theirs.
    bool Name(PatternName& name) {
        const bool bytes = name_bytes_;
        name_bytes_ = false;
        if (bytes)
            return name_ == NameText(name, code_page_);
        std::string why;
        const auto encoded = NameTextToName(name_, code_page_, why);
        if (encoded)
            name = *encoded;
        return encoded.has_value();
    }

    static int Digit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
    // "00 1f a0" into exactly `area`.
    static bool Hex(const std::string& text, std::span<std::byte> area) {
        if (text.size() != area.size() * 3 - 1)
            return false;
        for (std::size_t i = 0; i < area.size(); ++i) {
            const int high = Digit(text[3 * i]);
            const int low = Digit(text[3 * i + 1]);
            if (high < 0 || low < 0 || (i + 1 < area.size() && text[3 * i + 2] != ' '))
                return false;
            area[i] = static_cast<std::byte>(high * 16 + low);
        }
        return true;
    }

    PatternFile& file_;
    std::vector<Frame> stack_;
    std::string key_;
    std::string name_;
    bool name_bytes_ = false;
    int code_page_ = ActiveCodePage();
    std::uint32_t flags_ = 0;
};

bool FloorBuild(std::string& text, PatternFile& file) {
    BuildFloor handler(file);
    return nlohmann::json::sax_parse(text, &handler);
}

//-----------------------------------------------------------------------------
// [SECTION] Benchmarks
//-----------------------------------------------------------------------------

// The floors give what cpftool gives, or no figure is worth having.
void CheckFloors() {
    static const bool checked = [] {
        std::string text;
        DumpFloor().Dump(RandomImage(), ActiveCodePage(), text);
        if (text != RandomJsonText())
            Fail("the dump floor's text differs from cpftool's");
        auto built = std::make_unique<PatternFile>();
        std::string json = RandomJsonText();
        const bool parsed = FloorBuild(json, *built);
        if (!parsed || Bytes(*built) != Bytes(RandomImage()))
            Fail("the build floor's image differs from the random file");
        return true;
    }();
    (void)checked;
}

void BM_CpftoolDump(benchmark::State& state) {
    CheckFloors();
    DumpRequest request;
    request.input = RandomFile();
    request.output = Folder().File("dump.json");
    std::ostringstream out, err;
    for (auto _ : state) {
        if (RunDump(request, out, err) != kExitOk) {
            state.SkipWithError(("dump failed: " + err.str()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_CpftoolDump)->Unit(benchmark::kMillisecond);

void BM_CpftoolDumpFloor(benchmark::State& state) {
    CheckFloors();
    const std::string output = Folder().File("dump_floor.json");
    DumpFloor floor;
    std::string image_bytes, text;
    text.reserve(RandomJsonText().size());
    auto image = std::make_unique<PatternFile>();
    for (auto _ : state) {
        RawReadInto(RandomFile(), image_bytes);
        if (image_bytes.size() != kPatternFileSize)
            Fail("the random file changed");
        std::memcpy(static_cast<void*>(image.get()), image_bytes.data(), kPatternFileSize);
        floor.Dump(*image, ActiveCodePage(), text);
        RawDurableWrite(output, text);
    }
}
BENCHMARK(BM_CpftoolDumpFloor)->Unit(benchmark::kMillisecond);

void BM_CpftoolBuild(benchmark::State& state) {
    CheckFloors();
    BuildRequest request;
    request.input = RandomJson();
    request.output = Folder().File("build.cpf");
    std::ostringstream out, err;
    for (auto _ : state) {
        if (RunBuild(request, out, err) != kExitOk) {
            state.SkipWithError(("build failed: " + err.str()).c_str());
            break;
        }
    }
}
BENCHMARK(BM_CpftoolBuild)->Unit(benchmark::kMillisecond);

void BM_CpftoolBuildFloor(benchmark::State& state) {
    CheckFloors();
    const std::string output = Folder().File("build_floor.cpf");
    std::string text;
    for (auto _ : state) {
        auto image = std::make_unique<PatternFile>();
        RawReadInto(RandomJson(), text);
        if (!FloorBuild(text, *image))
            Fail("the build floor refused the dump");
        RawDurableWrite(output, Bytes(*image));
    }
}
BENCHMARK(BM_CpftoolBuildFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmark::bench

BENCHMARK_MAIN();
