#include "platform/kernel/state_folder.h"

#include "platform/kernel/windows/system_library.h"
#include "platform/kernel/windows/wide.h"
// After the system's main header, which it needs.
#include <shlobj.h>

namespace velmark {

std::string ProgramStateFolder() {
    // The shell's library and COM's, loaded here rather than at start.
    static const auto known_folder_path =
        kernel::SystemFunction<decltype(::SHGetKnownFolderPath)>(L"shell32.dll",
                                                                 "SHGetKnownFolderPath");
    static const auto free_memory =
        kernel::SystemFunction<decltype(::CoTaskMemFree)>(L"ole32.dll", "CoTaskMemFree");
    if (known_folder_path == nullptr || free_memory == nullptr) {
        return {};
    }
    PWSTR local = nullptr;
    if (known_folder_path(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK) {
        free_memory(local);
        return {};
    }
    std::wstring folder = std::wstring(local) + L"\\Velmark";
    free_memory(local);
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return {};
    }
    return kernel::Utf8FromWide(folder);
}

}  // namespace velmark
