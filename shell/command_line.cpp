#include "shell/command_line.h"

#include "platform/kernel/code_pages.h"
#include "platform/win32.h"

#ifndef VELMARK_VERSION
#define VELMARK_VERSION "unknown"
#endif

namespace velmark {
namespace {

constexpr char kHelp[] =
    "Usage: velmark [FILE]\n"
    "Edit the behaviour patterns of the computer-controlled opponent (.cpf files).\n"
    "\n"
    "  FILE        a pattern file to open at start, as LOAD would open it\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          what follows is a file, even if it starts with a dash\n"
    "\n"
    "The editor opens one file at a time. A file that cannot be opened brings a\n"
    "message naming it and the reason, and the editor starts empty.\n"
    "\n"
    "Exit status: 1 when the editor has been closed, 0 when its window could not\n"
    "be created, 2 for an unknown option";
// The end of the help, after the statuses the process entry adds.
constexpr char kHelpEnd[] =
    ".\n"
    "--help and --version start no editor and exit 0.\n";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool NeedsQuotes(const std::string& argument) {
    return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
}

// Appends `argument` in quotes: a run of backslashes is doubled where a
// quote follows it (the one inside or the closing one), and an inner quote
// gets one more backslash.
void AppendQuoted(std::string& line, const std::string& argument) {
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line.append(2 * backslashes + 1, '\\');
        } else {
            line.append(backslashes, '\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

std::string FullPath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    const DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return path;  // still names the file from here, as long as nothing moves away
    }
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) {
        return path;
    }
    full.resize(length);
    return full;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            return arguments;
        }
        std::string argument;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                const bool before_quote = i < line.size() && line[i] == '"';
                argument.append(before_quote ? count / 2 : count, '\\');
                if (before_quote && count % 2 == 1) {
                    argument += '"';
                    ++i;
                }
                continue;
            }
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                argument += line[i];
            }
            ++i;
        }
        arguments.push_back(std::move(argument));
    }
}

std::string JoinCommandLine(std::span<const std::string> arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) {
            line += ' ';
        }
        if (NeedsQuotes(argument)) {
            AppendQuoted(line, argument);
        } else {
            line += argument;
        }
    }
    return line;
}

CommandLineRequest ParseArguments(std::span<const std::string> arguments) {
    using Kind = CommandLineRequest::Kind;
    CommandLineRequest request;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        if (options_ended || !IsOption(argument)) {
            request.files.push_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            if (request.kind == Kind::kRun || request.kind == Kind::kVersion) {
                request.kind = Kind::kHelp;
            }
        } else if (argument == "--version") {
            if (request.kind == Kind::kRun) {
                request.kind = Kind::kVersion;
            }
        } else if (request.kind != Kind::kUnknownOption) {
            request.kind = Kind::kUnknownOption;
            request.unknown_option = argument;
        }
    }
    return request;
}

int AnswerWithoutWindow(std::span<const std::string> arguments, std::ostream& out,
                        std::ostream& err, std::string_view entry_statuses) {
    const CommandLineRequest request = ParseArguments(arguments);
    switch (request.kind) {
        case CommandLineRequest::Kind::kHelp:
            out << kHelp << entry_statuses << kHelpEnd << std::flush;
            return out ? 0 : 1;
        case CommandLineRequest::Kind::kVersion:
            out << "velmark " VELMARK_VERSION "\n" << std::flush;
            return out ? 0 : 1;
        case CommandLineRequest::Kind::kUnknownOption:
            err << "velmark: unknown option '" << request.unknown_option
                << "'\nTry 'velmark --help'.\n";
            return kExitUsage;
        case CommandLineRequest::Kind::kRun:
            break;
    }
    // Names would be read and saved in a code page the user did not choose.
    if (const auto problem = ForcedCodePageProblem()) {
        err << "velmark: " << *problem << ".\n";
        return kExitUsage;
    }
    return -1;
}

std::vector<std::string> FilesToOpen(const char* line) {
    const std::vector<std::string> arguments = SplitCommandLine(line == nullptr ? "" : line);
    CommandLineRequest request = ParseArguments(arguments);
    if (request.kind != CommandLineRequest::Kind::kRun) {
        return {};
    }
    for (std::string& file : request.files) {
        file = FullPath(file);
    }
    return request.files;
}

}  // namespace velmark
