// cpftool: dump a pattern file as JSON and build it back, compare two
// pattern files field by field, check one for values the editor cannot show,
// merge two lines of changes to one file.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "tools/cpftool/commands.h"

namespace {

using namespace velmark::cpftool;

constexpr const char* kExitStatusHelp =
    "Exit status: 0 done (files equal, nothing found, merged), 1 differences, findings or "
    "merge conflicts, 2 trouble.";
constexpr const char* kDumpFooter =
    "Exit status: 0 written, 2 trouble. A file of any size but 193,388 bytes is refused.";
constexpr const char* kBuildFooter =
    "Exit status: 0 written, 2 refused or trouble. A refused JSON writes nothing.";
constexpr const char* kDiffFooter = "Exit status: 0 equal, 1 different, 2 trouble.";
constexpr const char* kCheckFooter = "Exit status: 0 nothing to report, 1 findings, 2 trouble.";
constexpr const char* kMergeFooter =
    "Exit status: 0 merged, 1 conflicts (OUT written, holding ours for each conflicting field), "
    "2 trouble (OUT untouched). As a git merge driver: cpftool merge %O %A %B -o %A";

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Pattern files as JSON and back, byte for byte; compare and check them."};
    app.name("cpftool");
    app.footer(kExitStatusHelp);
    app.require_subcommand(1);
    app.set_version_flag("--version", "cpftool " VELMARK_VERSION);

    std::string input;
    std::string second;
    std::string output;

    CLI::App* dump = app.add_subcommand("dump", "Write a pattern file as JSON, every byte in it.");
    dump->footer(kDumpFooter);
    dump->add_option("FILE", input, "pattern file (193,388 bytes)")->required();
    dump->add_option("-o,--output", output, "JSON file to write (default: standard output)");

    CLI::App* build = app.add_subcommand("build", "Write the pattern file a JSON dump describes.");
    build->footer(kBuildFooter);
    build->add_option("JSON", input, "JSON written by dump, possibly edited")->required();
    build->add_option("-o,--output", output, "pattern file to write")->required();

    CLI::App* diff = app.add_subcommand("diff", "List the fields that differ between two files.");
    diff->footer(kDiffFooter);
    diff->add_option("A", input, "old pattern file")->required();
    diff->add_option("B", second, "new pattern file")->required();

    CLI::App* check =
        app.add_subcommand("check", "List the values the editor cannot show faithfully.");
    check->footer(kCheckFooter);
    check->add_option("FILE", input, "pattern file")->required();

    std::string third;
    CLI::App* merge = app.add_subcommand(
        "merge", "Merge the changes two files made to a common ancestor, field by field.");
    merge->footer(kMergeFooter);
    merge->add_option("BASE", input, "the common ancestor")->required();
    merge->add_option("OURS", second, "one side's pattern file")->required();
    merge->add_option("THEIRS", third, "the other side's pattern file")->required();
    merge->add_option("-o,--output", output, "merged pattern file to write (may be OURS)")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kExitOk : kExitFailure;
    }

    if (dump->parsed())
        return RunDump(input, output, std::cout, std::cerr);
    if (build->parsed())
        return RunBuild(input, output, std::cerr);
    if (merge->parsed())
        return RunMerge(input, second, third, output, std::cout, std::cerr);
    if (diff->parsed())
        return RunDiff(input, second, std::cout, std::cerr);
    return RunCheck(input, std::cout, std::cerr);
}
