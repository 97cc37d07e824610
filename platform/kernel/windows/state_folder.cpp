#include "platform/kernel/state_folder.h"

#include "platform/kernel/windows/wide.h"
// After the system's main header, which it needs.
#include <shlobj.h>

namespace velmark {

std::string ProgramStateFolder() {
    PWSTR local = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK) {
        ::CoTaskMemFree(local);
        return {};
    }
    std::wstring folder = std::wstring(local) + L"\\Velmark";
    ::CoTaskMemFree(local);
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return {};
    }
    return kernel::Utf8FromWide(folder);
}

}  // namespace velmark
