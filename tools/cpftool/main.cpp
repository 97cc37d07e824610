// cpftool: dump a pattern file as JSON and build it back, compare two
// pattern files field by field, check one for values the editor would change,
// merge two lines of changes to one file.
#include <CLI/CLI.hpp>
#include <new>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"
#include "platform/kernel/program_arguments.h"
#include "tools/cpftool/commands.h"
#include "tools/cpftool/input_output.h"

namespace {

using namespace velmark::cpftool;

constexpr const char* kExitStatusHelp =
    "Exit status: 0 done (files equal, nothing found, merged), 1 differences, findings or "
    "merge conflicts, 2 trouble.\n"
    "A file named - is standard input or output.\n"
    "Names are read and written in the ANSI code page: VELMARK_ANSI_CODEPAGE (for example 932),\n"
    "else ";
constexpr const char* kDumpFooter =
    "Exit status: 0 written, 2 trouble. A file of any size but 193,388 bytes is refused.\n"
    "The JSON format, with every key and an example of an edit: " VELMARK_JSON_FORMAT_DOC ".";
constexpr const char* kBuildFooter =
    "Exit status: 0 written, 2 refused or trouble. A refused JSON writes nothing.\n"
    "The JSON records its code page; one without it is read in the environment's.";
constexpr const char* kDiffFooter = "Exit status: 0 equal, 1 different, 2 trouble.";
constexpr const char* kCheckFooter = "Exit status: 0 nothing to report, 1 findings, 2 trouble.";
constexpr const char* kMergeFooter =
    "Exit status: 0 merged, 1 conflicts (OUT written, holding ours for each conflicting field), "
    "2 trouble (OUT untouched). As a git merge driver: cpftool merge %O %A %B -o %A --path %P";

// The names of the subcommands, for messages that say what there is.
std::string CommandList(const CLI::App& app) {
    std::string list;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (!list.empty())
            list += ", ";
        list += command->get_name();
    }
    return list;
}

// CLI11 would call an unknown first word an unexpected argument.
bool IsUnknownCommand(const CLI::App& app, const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || arguments[1].starts_with('-'))
        return false;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(arguments[1]))
            return false;
    }
    return true;
}

// The arguments as the program reads them: in UTF-8 on every system, and
// "/?", how Windows programs are asked for help, as --help. No file can be
// named so on Windows; on Linux, where one could, "./?" still names it.
std::vector<std::string> ReadArguments(int argc, char** argv) {
    std::vector<std::string> arguments = velmark::ProgramArguments(argc, argv);
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (arguments[i] == "/?")
            arguments[i] = "--help";
    }
    return arguments;
}

CLI::Option* AddPatternOption(CLI::App* command, std::optional<int>& pattern, const char* what) {
    return command->add_option("--pattern", pattern, what)
        ->check(CLI::Range(0, velmark::kPatternCount - 1));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = ReadArguments(argc, argv);
    // Text to a console shows as characters, whatever its code page.
    StandardStream out(STD_OUTPUT_HANDLE);
    StandardStream err(STD_ERROR_HANDLE);
    err.setf(std::ios::unitbuf);

    CLI::App app{"Pattern files as JSON and back, byte for byte; compare and check them."};
    app.name("cpftool");
    app.footer(std::string(kExitStatusHelp) + velmark::SystemCodePageOrigin() + ".");
    app.require_subcommand(1);
    app.set_version_flag("--version", "cpftool " VELMARK_VERSION);

    DumpRequest dump_request;
    BuildRequest build_request;
    MergeRequest merge_request;
    std::string first;
    std::string second;
    bool force = false;

    CLI::App* dump = app.add_subcommand("dump", "Write a pattern file as JSON, every byte in it.");
    dump->footer(kDumpFooter);
    dump->add_option("FILE", dump_request.input, "pattern file (193,388 bytes)")->required();
    dump->add_option("-o,--output", dump_request.output,
                     "JSON file to write (default: standard output)");
    AddPatternOption(dump, dump_request.pattern, "write only pattern N (0 to 99)");
    dump->add_flag("--force", dump_request.force, "write over the input file");

    CLI::App* build = app.add_subcommand("build", "Write the pattern file a JSON dump describes.");
    build->footer(kBuildFooter);
    build->add_option("JSON", build_request.input, "JSON written by dump, possibly edited")
        ->required();
    build->add_option("-o,--output", build_request.output, "pattern file to write")->required();
    CLI::Option* into = build->add_option(
        "--into", build_request.into,
        "pattern file to copy, with pattern N replaced by the JSON's one pattern");
    CLI::Option* pattern =
        AddPatternOption(build, build_request.pattern, "the pattern to replace (0 to 99)");
    into->needs(pattern);
    pattern->needs(into);
    build->add_flag("--force", build_request.force, "write over an input file");

    CLI::App* diff = app.add_subcommand("diff", "List the fields that differ between two files.");
    diff->footer(kDiffFooter);
    diff->add_option("A", first, "old pattern file")->required();
    diff->add_option("B", second, "new pattern file")->required();
    diff->add_flag("--force", force, "print even where standard output is one of the files");

    CLI::App* check = app.add_subcommand("check", "List the values the editor would change.");
    check->footer(kCheckFooter);
    check->add_option("FILE", first, "pattern file")->required();
    check->add_flag("--force", force, "print even where standard output is the file");

    CLI::App* merge = app.add_subcommand(
        "merge", "Merge the changes two files made to a common ancestor, field by field.");
    merge->footer(kMergeFooter);
    merge->add_option("BASE", merge_request.base, "the common ancestor")->required();
    merge->add_option("OURS", merge_request.ours, "one side's pattern file")->required();
    merge->add_option("THEIRS", merge_request.theirs, "the other side's pattern file")->required();
    merge
        ->add_option("-o,--output", merge_request.output,
                     "merged pattern file to write (may be OURS)")
        ->required();
    merge->add_option("--path", merge_request.shown_name,
                      "the name messages give the merged file (git's %P)");
    merge->add_flag("--force", merge_request.force,
                    "write over BASE or THEIRS, or print where standard output is an input");

    CLI::App* help = app.add_subcommand("help", "Say what the commands are.");

    if (IsUnknownCommand(app, arguments)) {
        err << "cpftool: unknown command \"" << arguments[1] << "\"; the commands are "
            << CommandList(app) << '\n';
        return kExitFailure;
    }
    try {
        std::vector<const char*> words;
        for (const std::string& argument : arguments)
            words.push_back(argument.c_str());
        app.parse(static_cast<int>(words.size()), words.data());
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error, out, err);
        if (status == 0)
            return kExitOk;
        if (app.get_subcommands().empty())
            err << "The commands are " << CommandList(app) << ".\n";
        return kExitFailure;
    }
    if (help->parsed()) {
        // app.help() would describe the command just parsed, "help" itself.
        out << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
        return kExitOk;
    }
    // Names would be read or written in a code page nobody chose.
    if (const auto problem = velmark::ForcedCodePageProblem()) {
        err << "cpftool: " << *problem << '\n';
        return kExitFailure;
    }

    try {
        if (dump->parsed())
            return RunDump(dump_request, out, err);
        if (build->parsed())
            return RunBuild(build_request, out, err);
        if (merge->parsed())
            return RunMerge(merge_request, out, err);
        if (diff->parsed())
            return RunDiff(first, second, force, out, err);
        return RunCheck(first, force, out, err);
    } catch (const std::bad_alloc&) {
        // Inputs are bounded, but a small machine may still run short.
        err << "cpftool: out of memory\n";
        return kExitFailure;
    }
}
