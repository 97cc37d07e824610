// Another program run through the C runtime's pipe, with a command line
// quoted by the rules CommandLineToArgvW reads it by.
#include "platform/kernel/run_program.h"

#include <cstdio>

#include "platform/kernel/windows/wide.h"

namespace velmark {
namespace {

// One argument as the C runtime splits it back: in quotes, with the
// backslashes before a quote (or the closing quote) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& word) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

}  // namespace

int RunProgram(const std::vector<std::string>& command, std::string* output) {
    if (command.empty())
        return -1;
    // cmd.exe, which _wpopen goes through, takes the outer quotes off a
    // line that starts with one: the whole line goes in one more pair.
    std::wstring line = L"\"";
    for (const std::string& word : command) {
        const auto wide = kernel::WideFromUtf8(word);
        if (!wide)
            return -1;
        if (line.size() > 1)
            line += L' ';
        AppendQuoted(line, *wide);
    }
    line += L'"';
    std::fflush(stdout);
    FILE* pipe = ::_wpopen(line.c_str(), L"rb");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        if (output != nullptr)
            output->append(buffer, got);
        else
            std::fwrite(buffer, 1, got, stdout);
    }
    return ::_pclose(pipe);
}

std::string RunningProgramPath() {
    std::wstring path(32768, L'\0');
    const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0 || size == path.size())
        return "";
    path.resize(size);
    return kernel::Utf8FromWide(path);
}

}  // namespace velmark
