#include "platform/kernel/state_folder.h"

#include "platform/kernel/windows/system_library.h"
#include "platform/kernel/windows/wide.h"
// After the system's main header, which it needs.
#include <shlobj.h>

namespace velmark {

namespace {

// The local application data folder as the user's session names it in the
// environment (Windows sets LOCALAPPDATA at every logon): read without the
// shell's library, which brings half a dozen others with it. Empty when it
// is unset or is not an existing folder given in full.
std::wstring LocalAppDataFromEnvironment() {
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) {
        return {};
    }
    std::wstring folder(size, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size);
    if (got == 0 || got >= size) {
        return {};  // changed meanwhile
    }
    folder.resize(got);
    const bool full = (folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\') ||
                      folder.rfind(L"\\\\", 0) == 0;
    const DWORD attributes = full ? ::GetFileAttributesW(folder.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    return folder;
}

// The same folder as the shell knows it, made when missing.
std::wstring LocalAppDataFromShell() {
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
    std::wstring folder(local);
    free_memory(local);
    return folder;
}

}  // namespace

std::string ProgramStateFolder() {
    std::wstring local = LocalAppDataFromEnvironment();
    if (local.empty()) {
        local = LocalAppDataFromShell();
    }
    if (local.empty()) {
        return {};
    }
    if (local.back() != L'\\') {
        local += L'\\';
    }
    const std::wstring folder = local + L"Velmark";
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return {};
    }
    return kernel::Utf8FromWide(folder);
}

}  // namespace velmark
