/*
 * Carries out the tool's commands: dump, show, build, diff, check, merge, set and find. Each Run
 * function first checks its file names, refusing empty names, more than one standard input, and
 * writing over an input without --force. It then loads pattern files at their exact size, does its
 * work through the document and tool libraries, and writes through Write or PrintLines. Statuses
 * follow one scheme: kExitOk when nothing was found or changed, kExitFound when diff, check, find,
 * merge conflicts or a dry run have something to report, kExitFailure on any refusal or I/O error.
 * Messages go to `err` behind kPrefix, and output is flushed and checked.
 */
#include "tools/cpftool/commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "document/pattern_file.h"
#include "tools/cpftool/check.h"
#include "tools/cpftool/diff.h"
#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/edits.h"
#include "tools/cpftool/find.h"
#include "tools/cpftool/input_output.h"
#include "tools/cpftool/json_encoding.h"
#include "tools/cpftool/json_text.h"
#include "tools/cpftool/merge.h"
#include "tools/cpftool/show.h"

namespace velmark::cpftool {
namespace {

// Starts every message written to err. RunCheck strips it again by its length from the text it
// puts into the JSON.
constexpr const char* kPrefix = "cpftool: ";

bool IsStandard(const std::string& path) {
    return path == kStandardStream;
}

// An empty name is no file: an unset variable in a script ("-o $OUT") would
// otherwise put a pattern file on the terminal or read nothing.
bool AllNamed(const std::vector<std::string>& paths, std::ostream& err) {
    for (const auto& path : paths) {
        if (path.empty()) {
            err << kPrefix
                << "an empty file name names no file; give - for standard input or "
                   "output\n";
            return false;
        }
    }
    return true;
}

// A JSON file given where a pattern file belongs is a common slip.
std::string HintForText(std::string_view content) {
    // Leading blanks are skipped, so JSON that starts with a newline still gets the hint. Only an
    // opening brace counts.
    const auto first = content.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && content[first] == '{')
        return " (this looks like JSON: `cpftool build` turns it into a pattern file)";
    return "";
}

// A pattern file as the editor would load it. Every command needs every
// byte: anything but the exact size would lose or invent bytes, so no more
// than a pattern file is ever read.
std::unique_ptr<PatternFile> LoadPatternFile(const std::string& path, std::ostream& err) {
    const std::string what_fits = "a pattern file has " + std::to_string(kPatternFileSize);
    const auto content = ReadInput(path, kPatternFileSize, what_fits);
    if (!content) {
        err << kPrefix << content.error() << '\n';
        return nullptr;
    }
    // Any size but kPatternFileSize is refused. A 10-byte file gives "NAME: 10 bytes; a pattern
    // file has N", plus the JSON hint when the text starts with a brace.
    if (content->size() != kPatternFileSize) {
        err << kPrefix << InputName(path) << ": " << content->size() << " bytes; " << what_fits
            << HintForText(*content) << '\n';
        return nullptr;
    }
    auto image = std::make_unique<PatternFile>();
    // Only a buffer of exactly the file's size ever reaches ReplaceFromBytes.
    ReplaceFromBytes(*image, content->data(), content->size());
    return image;
}

void ReportRefusal(const std::string& path, const JsonFault& fault, std::ostream& err) {
    // Writes "NAME:LINE: PATH: MESSAGE", dropping "PATH: " when the fault names no path in the
    // document.
    err << kPrefix << InputName(path) << ':' << fault.line << ": "
        << (fault.path.empty() ? "" : fault.path + ": ") << fault.message << '\n';
}

// The JSON text of `path` in UTF-8, whatever encoding JsonTextAsUtf8 reads
// it in.
std::optional<std::string> LoadJsonText(const std::string& path, std::ostream& err) {
    // Input longer than kMaxJsonSize is refused with that message, not read in full.
    auto bytes = ReadInput(path, kMaxJsonSize, "no pattern file's JSON is that large");
    if (!bytes) {
        err << kPrefix << bytes.error() << '\n';
        return std::nullopt;
    }
    JsonFault fault;
    auto text = JsonTextAsUtf8(std::move(*bytes), fault);
    // On a failed conversion the fault is reported here, and the empty optional goes back so the
    // caller only has to stop.
    if (!text)
        ReportRefusal(path, fault, err);
    return text;
}

// Standard input can be read once: two inputs cannot both come from it.
bool OneStandardInput(const std::string& a, const std::string& b, std::ostream& err) {
    // Only both being standard input is refused. One input from standard input and one from a file
    // is fine.
    if (a != kStandardStream || b != kStandardStream)
        return true;
    err << kPrefix << "only one input can be standard input (-)\n";
    return false;
}

// Writing over an input would lose it if anything went wrong, and is more
// often a slip of the keyboard than a wish: it takes --force. Names are not
// compared: links, other spellings and redirections lead to the same file.
// "-" is standard output, redirected onto a file or not.
bool MayWriteOver(const std::string& output, const std::vector<std::string>& inputs, bool force,
                  std::ostream& err) {
    for (const auto& input : inputs) {
        // Empty inputs are skipped. RunBuild passes an empty `into` when it builds a whole file,
        // and that names nothing to protect.
        if (!force && !input.empty() && SameFile(input, output)) {
            err << kPrefix << (output == kStandardStream ? "standard output" : output)
                << " is the input file " << InputName(input) << "; give --force to write over it\n";
            return false;
        }
    }
    return true;
}

// False, with a message, when the output could not be written (a full disk,
// a closed pipe): a silent success would hand back a truncated result.
bool Flushed(std::ostream& out, std::ostream& err) {
    // The stream's state is tested after flushing, so an earlier failed write still leaves it
    // false here.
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
    // Printed lines make the status kExitFound and none make it kExitOk. A failed flush outranks
    // both.
    return lines.empty() ? kExitOk : kExitFound;
}

int Write(const std::string& path, std::string_view data, std::ostream& out, std::ostream& err) {
    // Standard output gets the raw bytes, unchanged, through `out`. Any other name goes to
    // WriteOutputFile, whose error is reported.
    if (IsStandard(path)) {
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        return Flushed(out, err) ? kExitOk : kExitFailure;
    }
    const auto written = WriteOutputFile(path, data);
    if (written)
        return kExitOk;
    err << kPrefix << written.error() << '\n';
    return kExitFailure;
}

std::string_view Bytes(const PatternFile& image) {
    const auto bytes = ImageBytes(image);
    // A view into `image`'s own bytes, valid only while `image` lives. Callers pass it straight to
    // Write.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Words up to the first one `takes` refuses, and the rest.
template <typename Takes>
std::pair<std::vector<std::string>, std::vector<std::string>> SplitWords(
    const std::vector<std::string>& words, Takes takes) {
    // The split happens at the first refused word, and everything after it lands in the second
    // list. With an '=' test, {"a=1", "f.cpf", "b=2"} gives {"a=1"} and {"f.cpf", "b=2"}.
    const auto first_file = std::find_if_not(words.begin(), words.end(), takes);
    return {{words.begin(), first_file}, {first_file, words.end()}};
}

// Every condition of `texts`, or nullopt after saying what is wrong.
std::optional<std::vector<FieldCondition>> ParseConditions(const std::vector<std::string>& texts,
                                                           std::ostream& err) {
    std::vector<FieldCondition> conditions;
    // The first text that fails to parse ends the loop, and later ones are never parsed.
    for (const auto& text : texts) {
        auto condition = ParseFieldCondition(text);
        if (!condition) {
            err << kPrefix << condition.error() << '\n';
            return std::nullopt;
        }
        conditions.push_back(std::move(*condition));
    }
    return conditions;
}

// Every file of `paths`, or an empty list after saying which could not be
// read.
std::vector<std::unique_ptr<PatternFile>> LoadPatternFiles(const std::vector<std::string>& paths,
                                                           std::ostream& err) {
    std::vector<std::unique_ptr<PatternFile>> files;
    for (const auto& path : paths) {
        files.push_back(LoadPatternFile(path, err));
        // The first file that fails drops those already loaded. An empty result therefore means
        // failure, as long as `paths` was not empty.
        if (!files.back())
            return {};
    }
    return files;
}

// "NAME: " before each line where several files are reported on.
std::string FilePrefix(const std::string& path, std::size_t file_count) {
    // A single file gets no prefix, so its lines match those of the one-file commands.
    return file_count > 1 ? InputName(path) + ": " : "";
}

}  // namespace

namespace {

// Reads pattern file `input` and writes what `text_of` makes of it to
// `output`: the text forms of a file, dump and show.
template <typename TextOf>
int WriteTextOf(const std::string& input, const std::string& output, bool force, TextOf text_of,
                std::ostream& out, std::ostream& err) {
    // Names are checked before anything is read, so a refused command touches no file.
    if (!AllNamed({input, output}, err) || !MayWriteOver(output, {input}, force, err))
        return kExitFailure;
    const auto image = LoadPatternFile(input, err);
    if (!image)
        return kExitFailure;
    return Write(output, text_of(*image), out, err);
}

}  // namespace

int RunDump(const DumpRequest& request, std::ostream& out, std::ostream& err) {
    return WriteTextOf(
        request.input, request.output, request.force,
        [&](const PatternFile& image) {
            // With a pattern given, only that pattern is written, as pretty JSON. Without one, the
            // whole file goes through DumpToText.
            return request.pattern ? PrettyJson(DumpPatternToJson(image, *request.pattern))
                                   : DumpToText(image);
        },
        out, err);
}

int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err) {
    return WriteTextOf(
        request.input, request.output, request.force,
        [](const PatternFile& image) { return ShowText(image, ActiveCodePage()); }, out, err);
}

int RunBuild(const BuildRequest& request, std::ostream& out, std::ostream& err) {
    // `into` has to be named only when a single pattern is built. Neither input may come twice
    // from standard input, and `output` may not land on either input without --force.
    if (!AllNamed({request.input, request.output}, err) ||
        (request.pattern && !AllNamed({request.into}, err)) ||
        !OneStandardInput(request.input, request.into, err) ||
        !MayWriteOver(request.output, {request.input, request.into}, request.force, err)) {
        return kExitFailure;
    }
    std::unique_ptr<PatternFile> image;
    // A single pattern is built into an existing pattern file, so that file is read before the
    // JSON. A whole file is made from the JSON alone.
    if (request.pattern) {
        image = LoadPatternFile(request.into, err);
        if (!image)
            return kExitFailure;
    }
    const auto text = LoadJsonText(request.input, err);
    if (!text)
        return kExitFailure;
    JsonFault fault;
    bool built;
    if (request.pattern) {
        const auto doc = ParseLocatedJson(*text, fault);
        // A parse failure and a refused build fill the same `fault`, so both are reported the same
        // way below.
        built = doc && BuildPatternInto(*doc, *image, *request.pattern, fault);
    } else {
        image = ReadImageFromJson(*text, fault);
        built = image != nullptr;
    }
    if (!built) {
        ReportRefusal(request.input, fault, err);
        return kExitFailure;
    }
    // Nothing is written unless the whole build succeeded.
    return Write(request.output, Bytes(*image), out, err);
}

int RunDiff(const DiffRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& before = request.before;
    const std::string& after = request.after;
    if (!AllNamed({before, after}, err) || !OneStandardInput(before, after, err) ||
        !MayWriteOver(kStandardStream, {before, after}, request.force, err)) {
        return kExitFailure;
    }
    const auto old_file = LoadPatternFile(before, err);
    if (!old_file)
        return kExitFailure;
    const auto new_file = LoadPatternFile(after, err);
    if (!new_file)
        return kExitFailure;
    // Text mode prints one line per difference. JSON mode prints one object and takes its status
    // from the "changes" array.
    if (!request.json)
        return PrintLines(DiffImages(*old_file, *new_file), out, err);
    const Json changes = DiffImagesJson(*old_file, *new_file);
    out << PrettyJson(changes);
    if (!Flushed(out, err))
        return kExitFailure;
    return changes["changes"].empty() ? kExitOk : kExitFound;
}

int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err) {
    const auto& inputs = request.inputs;
    // A check with no inputs at all fails.
    if (inputs.empty() || !AllNamed(inputs, err) ||
        !MayWriteOver(kStandardStream, inputs, request.force, err)) {
        return kExitFailure;
    }
    // Standard input can be read once.
    if (std::count(inputs.begin(), inputs.end(), kStandardStream) > 1) {
        OneStandardInput(kStandardStream, kStandardStream, err);
        return kExitFailure;
    }
    const bool many = inputs.size() > 1;
    std::size_t findings = 0;
    std::size_t with_findings = 0;
    std::size_t unreadable = 0;
    Json files = Json::array();
    for (const auto& input : inputs) {
        // The message goes to err as ever, and into the JSON's entry too.
        std::ostringstream trouble;
        // The load messages are caught in a string stream so that they can go to err and into this
        // file's JSON entry.
        const auto image = LoadPatternFile(input, trouble);
        err << trouble.str();
        Json entry = {{"file", InputName(input)}};
        if (!image) {
            ++unreadable;
            std::string message = trouble.str();
            // Strips the prefix and the last newline. "cpftool: a.cpf: 10 bytes; ...\n" becomes
            // "a.cpf: 10 bytes; ...".
            message.erase(0, std::string_view(kPrefix).size());
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
            entry["trouble"] = message;
            files.push_back(std::move(entry));
            continue;
        }
        // The text findings are produced even in JSON mode, because the summary counts are taken
        // from them.
        std::vector<std::string> lines = CheckImage(*image);
        findings += lines.size();
        with_findings += lines.empty() ? 0 : 1;
        if (request.json) {
            entry["findings"] = CheckImageJson(*image);
            files.push_back(std::move(entry));
            continue;
        }
        for (const auto& line : lines)
            out << FilePrefix(input, inputs.size()) << line << '\n';
    }
    if (request.json) {
        // The summary counts every input, including the unreadable ones.
        out << PrettyJson({{"files", std::move(files)},
                           {"summary",
                            {{"files", inputs.size()},
                             {"with_findings", with_findings},
                             {"findings", findings},
                             {"unreadable", unreadable}}}});
    } else if (many) {
        // Several inputs in text mode end with a summary line, such as "3 finding(s) in 2 of 4
        // files; 1 could not be read". A single input gets no summary.
        out << findings << " finding(s) in " << with_findings << " of " << inputs.size()
            << " files";
        if (unreadable > 0)
            out << "; " << unreadable << " could not be read";
        out << '\n';
    }
    // An unreadable file outranks findings: 2 findings and 1 unreadable file still give
    // kExitFailure.
    if (!Flushed(out, err) || unreadable > 0)
        return kExitFailure;
    return findings > 0 ? kExitFound : kExitOk;
}

int RunMerge(const MergeRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& base = request.base;
    const std::string& ours = request.ours;
    const std::string& theirs = request.theirs;
    const std::string& output = request.output;
    // The merged file may replace ours (a version control system asks for
    // that); base and theirs, or standard output redirected onto any of the
    // three (where the conflicts are printed), take --force.
    if (!AllNamed({base, ours, theirs, output}, err) || !OneStandardInput(base, ours, err) ||
        !OneStandardInput(base, theirs, err) || !OneStandardInput(ours, theirs, err) ||
        !MayWriteOver(output, {base, theirs}, request.force, err) ||
        !MayWriteOver(kStandardStream, {base, ours, theirs}, request.force, err)) {
        return kExitFailure;
    }
    // The three files are read in order, and the first that fails stops the merge before anything
    // is written.
    const auto base_file = LoadPatternFile(base, err);
    if (!base_file)
        return kExitFailure;
    const auto our_file = LoadPatternFile(ours, err);
    if (!our_file)
        return kExitFailure;
    const auto their_file = LoadPatternFile(theirs, err);
    if (!their_file)
        return kExitFailure;
    const MergeResult result = MergeImages(*base_file, *our_file, *their_file);
    // The merged file is written before any conflict is printed, so a failed write reports no
    // conflicts.
    if (Write(output, Bytes(*result.merged), out, err) != kExitOk)
        return kExitFailure;
    // The merged file itself may be on standard output.
    std::ostream& report = IsStandard(output) ? err : out;
    // When the merged bytes went to standard output, conflicts go to err so that they do not mix
    // into the file.
    const int status = PrintLines(result.conflicts, report, err);
    if (status == kExitFound) {
        // The message uses shown_name when one is given, so that the name the caller knows the
        // file by appears instead of `output`.
        std::string shown = request.shown_name.empty() ? output : request.shown_name;
        if (IsStandard(shown))
            shown = "standard output";
        err << kPrefix << result.conflicts.size() << " field(s) changed differently on both sides; "
            << shown << " holds ours for each of them\n";
    }
    return status;
}

int RunSet(const SetRequest& request, std::ostream& out, std::ostream& err) {
    const auto [edits, paths] = SplitWords(
        request.words, [](const std::string& word) { return word.find('=') != std::string::npos; });
    // Assignments are the leading words containing '='. The first word without one starts the file
    // list, and both lists must be non-empty.
    if (edits.empty() || paths.empty()) {
        err << kPrefix << "give one or more PATH=VALUE, then one or more pattern files\n";
        return kExitFailure;
    }
    if (!request.output.empty() && paths.size() > 1) {
        // Without -o each file is written back over itself, so -o makes sense for one file only.
        err << kPrefix << "-o writes one file; " << paths.size()
            << " were given (without -o each is written in its place)\n";
        return kExitFailure;
    }
    if (!AllNamed(paths, err))
        return kExitFailure;
    // Every pair is compared, so any two of the paths naming standard input are refused.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (!OneStandardInput(paths[i], paths[j], err))
                return kExitFailure;
        }
    }
    const auto conditions = ParseConditions(request.where, err);
    if (!conditions)
        return kExitFailure;
    std::vector<Assignment> assignments;
    for (const auto& text : edits) {
        // Every assignment is parsed and checked against the --where conditions before any file is
        // loaded. The first bad one stops the command with nothing written.
        auto assignment = ParseAssignment(text, ActiveCodePage());
        if (assignment) {
            if (const auto applies = ConditionsApply(*assignment, *conditions); !applies)
                assignment = Failure{applies.error()};
        }
        if (!assignment) {
            err << kPrefix << assignment.error() << "; nothing was written\n";
            return kExitFailure;
        }
        assignments.push_back(std::move(*assignment));
    }
    auto files = LoadPatternFiles(paths, err);
    if (files.empty())
        return kExitFailure;

    bool any_change = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // An untouched copy, used by the dry run to show what the assignments changed.
        const auto before = std::make_unique<PatternFile>(*files[i]);
        const int changed = ApplyAssignments(*files[i], assignments, *conditions);
        any_change = any_change || changed > 0;
        if (request.dry_run) {
            // A dry run prints the differences and writes nothing, not even to -o.
            for (const auto& line : DiffImages(*before, *files[i]))
                out << FilePrefix(paths[i], paths.size()) << line << '\n';
            continue;
        }
        const std::string& output = request.output.empty() ? paths[i] : request.output;
        // An unchanged file is left alone, its time of change too; -o still
        // gets the file it asked for.
        if (changed == 0 && request.output.empty()) {
            err << kPrefix << InputName(paths[i]) << ": nothing to change\n";
            continue;
        }
        // Files are written one at a time, so a failure leaves the earlier ones already changed
        // and the later ones untouched.
        if (Write(output, Bytes(*files[i]), out, err) != kExitOk) {
            err << kPrefix << "stopped at " << InputName(paths[i]) << "; the files after it are "
                << "as they were\n";
            return kExitFailure;
        }
        if (!IsStandard(output))
            err << kPrefix << InputName(output) << ": " << changed << " value(s) changed\n";
    }
    if (!Flushed(out, err))
        return kExitFailure;
    // Only a dry run that would change something returns kExitFound. Real writes return kExitOk
    // however many values changed.
    return request.dry_run && any_change ? kExitFound : kExitOk;
}

int RunFind(const FindRequest& request, std::ostream& out, std::ostream& err) {
    const auto [texts, paths] = SplitWords(request.words, [](const std::string& word) {
        // Any of these characters marks a condition, so the first word without them starts the
        // file list.
        return word.find_first_of("=<>~") != std::string::npos;
    });
    if (texts.empty() || paths.empty()) {
        err << kPrefix << "give one or more conditions (type=Throw, range_max<100, name~rush), "
            << "then one or more pattern files\n";
        return kExitFailure;
    }
    if (!AllNamed(paths, err))
        return kExitFailure;
    const auto conditions = ParseConditions(texts, err);
    if (!conditions)
        return kExitFailure;
    bool trouble = false;
    bool found = false;
    Json matches = Json::array();
    for (const auto& path : paths) {
        const auto file = LoadPatternFile(path, err);
        // An unreadable file does not stop the search. The others are still searched, and the
        // command fails at the end.
        if (!file) {
            trouble = true;
            continue;
        }
        for (const FindMatch& match : FindMatches(*file, *conditions)) {
            found = true;
            if (!request.json) {
                out << InputName(path) << ": " << MatchText(*file, match) << '\n';
                continue;
            }
            Json entry = {{"file", InputName(path)}};
            // The entry starts with the file name, then takes every key MatchJson gives for the
            // match.
            entry.update(MatchJson(*file, match));
            matches.push_back(std::move(entry));
        }
    }
    if (request.json)
        out << PrettyJson(Json{{"matches", std::move(matches)}});
    if (!Flushed(out, err) || trouble)
        return kExitFailure;
    // Trouble with any file outranks matches found in the others.
    return found ? kExitFound : kExitOk;
}

}  // namespace velmark::cpftool
