#include "tools/cpftool/commands.h"

#include <memory>
#include <optional>
#include <vector>

#include "document/pattern_file.h"
#include "tools/cpftool/check.h"
#include "tools/cpftool/diff.h"
#include "tools/cpftool/files.h"
#include "tools/cpftool/json_model.h"
#include "tools/cpftool/json_text.h"
#include "tools/cpftool/merge.h"

namespace velmark::cpftool {
namespace {

constexpr const char* kPrefix = "cpftool: ";

// A pattern file as the editor would load it: its bytes over a cleared image.
struct LoadedFile {
    std::unique_ptr<PatternFile> image;
    std::size_t size;
};

std::optional<LoadedFile> Load(const std::string& path, std::ostream& err) {
    std::string error;
    const auto content = ReadWholeFile(path, error);
    if (!content) {
        err << kPrefix << error << '\n';
        return std::nullopt;
    }
    LoadedFile loaded{std::make_unique<PatternFile>(), content->size()};
    ReplaceFromBytes(*loaded.image, content->data(), content->size());
    return loaded;
}

// Dump and diff need every byte of the file: anything but the exact size
// would lose or invent bytes.
std::optional<LoadedFile> LoadWhole(const std::string& path, std::ostream& err) {
    auto loaded = Load(path, err);
    if (loaded && loaded->size != kPatternFileSize) {
        err << kPrefix << path << ": " << loaded->size << " bytes; a pattern file has "
            << kPatternFileSize << '\n';
        return std::nullopt;
    }
    return loaded;
}

// False, with a message, when the output could not be written (a full disk,
// a closed pipe): a silent success would hand back a truncated result.
bool Flushed(std::ostream& out, std::ostream& err) {
    if (out.flush())
        return true;
    err << kPrefix << "cannot write to standard output\n";
    return false;
}

int PrintLines(const std::vector<std::string>& lines, std::ostream& out, std::ostream& err) {
    for (const auto& line : lines)
        out << line << '\n';
    if (!Flushed(out, err))
        return kExitFailure;
    return lines.empty() ? kExitOk : kExitFound;
}

bool Write(const std::string& path, std::string_view data, std::ostream& err) {
    std::string error;
    if (WriteFileAtomically(path, data, error))
        return true;
    err << kPrefix << error << '\n';
    return false;
}

}  // namespace

int RunDump(const std::string& input, const std::string& output, std::ostream& out,
            std::ostream& err) {
    const auto loaded = LoadWhole(input, err);
    if (!loaded)
        return kExitFailure;
    const std::string text = PrettyJson(DumpToJson(*loaded->image));
    if (output.empty()) {
        out << text;
        return Flushed(out, err) ? kExitOk : kExitFailure;
    }
    return Write(output, text, err) ? kExitOk : kExitFailure;
}

int RunBuild(const std::string& input, const std::string& output, std::ostream& err) {
    std::string error;
    const auto text = ReadWholeFile(input, error);
    if (!text) {
        err << kPrefix << error << '\n';
        return kExitFailure;
    }
    JsonFault fault;
    const auto image = ReadImageFromJson(*text, fault);
    if (!image) {
        err << kPrefix << input << ':' << fault.line << ": "
            << (fault.path.empty() ? "" : fault.path + ": ") << fault.message << '\n';
        return kExitFailure;
    }
    const auto bytes = ImageBytes(*image);
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Write(output, data, err) ? kExitOk : kExitFailure;
}

int RunDiff(const std::string& before, const std::string& after, std::ostream& out,
            std::ostream& err) {
    const auto old_file = LoadWhole(before, err);
    if (!old_file)
        return kExitFailure;
    const auto new_file = LoadWhole(after, err);
    if (!new_file)
        return kExitFailure;
    return PrintLines(DiffImages(*old_file->image, *new_file->image), out, err);
}

int RunCheck(const std::string& input, std::ostream& out, std::ostream& err) {
    const auto loaded = Load(input, err);
    if (!loaded)
        return kExitFailure;
    return PrintLines(CheckImage(*loaded->image, loaded->size), out, err);
}

int RunMerge(const std::string& base, const std::string& ours, const std::string& theirs,
             const std::string& output, std::ostream& out, std::ostream& err) {
    const auto base_file = LoadWhole(base, err);
    if (!base_file)
        return kExitFailure;
    const auto our_file = LoadWhole(ours, err);
    if (!our_file)
        return kExitFailure;
    const auto their_file = LoadWhole(theirs, err);
    if (!their_file)
        return kExitFailure;
    const MergeResult result = MergeImages(*base_file->image, *our_file->image, *their_file->image);
    const auto bytes = ImageBytes(*result.merged);
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Write(output, data, err))
        return kExitFailure;
    const int status = PrintLines(result.conflicts, out, err);
    if (status == kExitFound) {
        err << kPrefix << result.conflicts.size() << " field(s) changed differently on both sides; "
            << output << " holds ours for each of them\n";
    }
    return status;
}

}  // namespace velmark::cpftool
