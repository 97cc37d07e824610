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
#include "tools/cpftool/git_setup.h"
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
constexpr const char* kCheckFooter =
    "Of several files, each line starts with the file's name, and a summary line ends the list.\n"
    "Exit status: 0 nothing to report, 1 findings, 2 trouble (a file that could not be read).";
constexpr const char* kSetFooter =
    "PATH is a path of the JSON format (docs/json-format.md): guard_percent, patterns[3].name,\n"
    "patterns[3].rows[5].params[2], patterns[*].conditions.weight; [*], [10-19] and [0,2,5-7]\n"
    "choose many. VALUE is written as in the JSON: a choice by name or code, flags as names\n"
    "separated by commas, true or false, a number, a name's text.\n"
    "Exit status: 0 written, 1 changes found (--dry-run), 2 refused or trouble. A refused\n"
    "assignment or condition, or a file that cannot be read, writes nothing.";
constexpr const char* kShowFooter =
    "Each line starts with its address (p003 r05, p003 cond, p003 name); fields that are zero\n"
    "are left out. Made for git diff: cpftool git-setup makes git show pattern files so.\n"
    "Exit status: 0 written, 2 trouble.";
constexpr const char* kGitSetupFooter =
    "Adds \"*.cpf diff=cpf merge=cpf\" to .gitattributes (with --global, to git's attributes\n"
    "file) and sets diff.cpf.textconv to cpftool show with git's textconv cache, and the\n"
    "cpf merge driver to cpftool merge. Sets only what is not set; says what it did.\n"
    "Exit status: 0 set up, 2 trouble (not in a repository, git missing or refusing).";
constexpr const char* kFindFooter =
    "FIELD is a key of a row (type, dpad, params[2]), of the conditions (weight,\n"
    "conditions.weight), name, or a path (patterns[3].rows[0-9].type); VALUE as in the JSON.\n"
    "~ finds a name holding a text. All conditions must hold; a match is reported as the row,\n"
    "conditions or name the narrowest condition names, with the values that met them.\n"
    "Exit status: 0 nothing found, 1 found, 2 trouble.";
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

// Everything the command line can ask for: each command's options are read
// into its own part.
struct Requests {
    DumpRequest dump;
    BuildRequest build;
    MergeRequest merge;
    SetRequest set;
    ShowRequest show;
    GitSetupRequest git_setup;
    FindRequest find;
    DiffRequest diff;
    CheckRequest check;
};

// What a runner is handed: the requests as parsed, the program's own
// description (for help) and the streams.
struct Invocation {
    const Requests& requests;
    const CLI::App& app;
    std::ostream& out;
    std::ostream& err;
};

// One row per subcommand: its name, what --help says of it, how its options
// are declared and what runs it. Dispatch finds the parsed command's own row,
// so a command cannot run another's runner.
struct Command {
    const char* name;
    const char* description;
    const char* footer;
    void (*set_up)(CLI::App& command, Requests& requests);
    int (*run)(const Invocation& invocation);
    // Reads or writes names, which a code page nobody chose would garble.
    bool uses_code_page = true;
};

void SetUpDump(CLI::App& dump, Requests& requests) {
    DumpRequest& request = requests.dump;
    dump.add_option("FILE", request.input, "pattern file (193,388 bytes)")->required();
    dump.add_option("-o,--output", request.output, "JSON file to write (default: standard output)");
    AddPatternOption(&dump, request.pattern, "write only pattern N (0 to 99)");
    dump.add_flag("--force", request.force, "write over the input file");
}

void SetUpBuild(CLI::App& build, Requests& requests) {
    BuildRequest& request = requests.build;
    build.add_option("JSON", request.input, "JSON written by dump, possibly edited")->required();
    build.add_option("-o,--output", request.output, "pattern file to write")->required();
    CLI::Option* into =
        build.add_option("--into", request.into,
                         "pattern file to copy, with pattern N replaced by the JSON's one pattern");
    CLI::Option* pattern =
        AddPatternOption(&build, request.pattern, "the pattern to replace (0 to 99)");
    into->needs(pattern);
    pattern->needs(into);
    build.add_flag("--force", request.force, "write over an input file");
}

void SetUpDiff(CLI::App& diff, Requests& requests) {
    DiffRequest& request = requests.diff;
    diff.add_option("A", request.before, "old pattern file")->required();
    diff.add_option("B", request.after, "new pattern file")->required();
    diff.add_flag("--force", request.force, "print even where standard output is one of the files");
    diff.add_flag("--json", request.json,
                  "print one JSON document, each change by its path with old and new value");
}

void SetUpCheck(CLI::App& check, Requests& requests) {
    CheckRequest& request = requests.check;
    check.add_option("FILE", request.inputs, "pattern files, one or more")->required();
    check.add_flag("--force", request.force, "print even where standard output is a file checked");
    check.add_flag("--json", request.json,
                   "print one JSON document, each finding by its path with its value");
}

void SetUpMerge(CLI::App& merge, Requests& requests) {
    MergeRequest& request = requests.merge;
    merge.add_option("BASE", request.base, "the common ancestor")->required();
    merge.add_option("OURS", request.ours, "one side's pattern file")->required();
    merge.add_option("THEIRS", request.theirs, "the other side's pattern file")->required();
    merge.add_option("-o,--output", request.output, "merged pattern file to write (may be OURS)")
        ->required();
    merge.add_option("--path", request.shown_name,
                     "the name messages give the merged file (git's %P)");
    merge.add_flag("--force", request.force,
                   "write over BASE or THEIRS, or print where standard output is an input");
}

void SetUpSet(CLI::App& set, Requests& requests) {
    SetRequest& request = requests.set;
    set.add_option("EDITS", request.words,
                   "PATH=VALUE, one or more (patterns[*].conditions.weight=50), then the pattern "
                   "files")
        ->required();
    set.add_option("-w,--where", request.where,
                   "set only where this holds in the same row or pattern (type=Special/EX, "
                   "weight<50, name~Rush); may be repeated")
        ->allow_extra_args(false);
    set.add_option("-o,--output", request.output,
                   "with one file, write the result here and leave the file as it is");
    set.add_flag("-n,--dry-run", request.dry_run,
                 "print what would change, as diff does; write nothing");
}

void SetUpShow(CLI::App& show, Requests& requests) {
    ShowRequest& request = requests.show;
    show.add_option("FILE", request.input, "pattern file")->required();
    show.add_option("-o,--output", request.output, "text file to write (default: standard output)");
    show.add_flag("--force", request.force, "write over the input file");
}

void SetUpGitSetup(CLI::App& git_setup, Requests& requests) {
    git_setup.add_flag("--global", requests.git_setup.global,
                       "set up every repository of the user, not only this one");
}

void SetUpFind(CLI::App& find, Requests& requests) {
    FindRequest& request = requests.find;
    find.add_option("CONDITIONS", request.words,
                    "FIELD=VALUE (or !=, <, <=, >, >=, ~), one or more, then the pattern files")
        ->required();
    find.add_flag("--json", request.json, "print one JSON document instead of lines");
}

void SetUpNothing(CLI::App&, Requests&) {}

int RunHelp(const Invocation& invocation) {
    // app.help() would describe the command just parsed, "help" itself.
    invocation.out << invocation.app.get_formatter()->make_help(
        &invocation.app, invocation.app.get_name(), CLI::AppFormatMode::Normal);
    return kExitOk;
}

constexpr Command kCommands[] = {
    {"dump", "Write a pattern file as JSON, every byte in it.", kDumpFooter, SetUpDump,
     [](const Invocation& i) { return RunDump(i.requests.dump, i.out, i.err); }},
    {"build", "Write the pattern file a JSON dump describes.", kBuildFooter, SetUpBuild,
     [](const Invocation& i) { return RunBuild(i.requests.build, i.out, i.err); }},
    {"diff", "List the fields that differ between two files.", kDiffFooter, SetUpDiff,
     [](const Invocation& i) { return RunDiff(i.requests.diff, i.out, i.err); }},
    {"check", "List the values the editor would change, in one or many files.", kCheckFooter,
     SetUpCheck, [](const Invocation& i) { return RunCheck(i.requests.check, i.out, i.err); }},
    {"merge", "Merge the changes two files made to a common ancestor, field by field.",
     kMergeFooter, SetUpMerge,
     [](const Invocation& i) { return RunMerge(i.requests.merge, i.out, i.err); }},
    {"set", "Set fields by their JSON paths, in one or many files.", kSetFooter, SetUpSet,
     [](const Invocation& i) { return RunSet(i.requests.set, i.out, i.err); }},
    {"find", "List the rows, conditions or names that meet conditions, in many files.", kFindFooter,
     SetUpFind, [](const Invocation& i) { return RunFind(i.requests.find, i.out, i.err); }},
    {"show", "Write a pattern file as one line per row, conditions and name, for diffs.",
     kShowFooter, SetUpShow,
     [](const Invocation& i) { return RunShow(i.requests.show, i.out, i.err); }},
    {"git-setup", "Make git show and merge pattern files through cpftool.", kGitSetupFooter,
     SetUpGitSetup,
     [](const Invocation& i) { return RunGitSetup(i.requests.git_setup, i.out, i.err); }, false},
    {"help", "Say what the commands are.", nullptr, SetUpNothing, RunHelp, false},
};

// The row of the command that was parsed; none when CLI11 parsed none
// (require_subcommand makes that a parse error, but a row must never be
// guessed).
const Command* ParsedCommand(const CLI::App& app) {
    for (const CLI::App* command : app.get_subcommands()) {
        for (const Command& row : kCommands) {
            if (command->get_name() == row.name)
                return &row;
        }
    }
    return nullptr;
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

    Requests requests;
    for (const Command& row : kCommands) {
        CLI::App* command = app.add_subcommand(row.name, row.description);
        if (row.footer)
            command->footer(row.footer);
        row.set_up(*command, requests);
    }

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
    const Command* command = ParsedCommand(app);
    if (!command) {
        err << "cpftool: no command given; the commands are " << CommandList(app) << '\n';
        return kExitFailure;
    }
    // Names would be read or written in a code page nobody chose.
    if (command->uses_code_page) {
        if (const auto problem = velmark::ForcedCodePageProblem()) {
            err << "cpftool: " << *problem << '\n';
            return kExitFailure;
        }
    }

    try {
        return command->run(Invocation{requests, app, out, err});
    } catch (const std::bad_alloc&) {
        // Inputs are bounded, but a small machine may still run short.
        err << "cpftool: out of memory\n";
        return kExitFailure;
    }
}
