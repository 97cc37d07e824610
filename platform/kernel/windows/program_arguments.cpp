// The arguments from the system's wide command line, split by the system's
// own rules for quotes and backslashes.
#include "platform/kernel/program_arguments.h"

#include "platform/kernel/windows/wide.h"
// After windows.h (through wide.h), which it needs.
#include <shellapi.h>

namespace velmark {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        // Short of memory: what the C runtime made is all there is.
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(kernel::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace velmark
