// The common file dialogs with UTF-8 paths (platform/windows/system.h).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/windows/system_library.h"
#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"

namespace velmark::win {
namespace {

// UTF-16 of ASCII or UTF-8 text that may hold NULs inside (a filter's
// pairs); the count includes the final NULs.
std::wstring WideOfBlock(const char* text, std::size_t size) {
    std::wstring wide;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\0') {
            wide += kernel::WideFromUtf8(std::string_view(text + start, i - start)).value_or(L"");
            wide += L'\0';
            start = i + 1;
        }
    }
    return wide;
}

// The length of a filter: its pairs and the empty string that ends them.
std::size_t FilterSize(const char* filter) {
    std::size_t size = 0;
    while (filter[size] != '\0' || filter[size + 1] != '\0')
        ++size;
    return size + 2;
}

//-----------------------------------------------------------------------------
// Where the dialog opens
//-----------------------------------------------------------------------------

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return !path.empty() && attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of the last confirmed dialog of this run.
std::wstring& LastFolder() {
    static std::wstring folder;
    return folder;
}

std::wstring CurrentFolder() {
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return length > 0 && length < buffer.size() ? std::wstring(buffer.data(), length) : L"";
}

// The folder part of a path, "" when it has none; a root keeps its
// backslash ("C:" alone would be drive C's current folder).
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L"";
    const bool root = slash == 0 || path[slash - 1] == L':';
    return path.substr(0, root ? slash + 1 : slash);
}

// The system opens the folder it last showed, not the initial folder it is
// given, when that is the same text as the one the program gave the first
// time: the same folder is then given in another spelling, with or without
// a backslash at the end ("." after a root's).
std::wstring SpelledApartFromTheFirst(const std::wstring& folder) {
    static std::wstring first;
    if (first.empty()) {
        first = folder;
        return folder;
    }
    if (CompareStringOrdinal(folder.c_str(), -1, first.c_str(), -1, TRUE) != CSTR_EQUAL)
        return folder;
    if (folder.back() != L'\\' && folder.back() != L'/')
        return folder + L"\\";
    const bool root = folder.size() <= 1 || folder[folder.size() - 2] == L':';
    return root ? folder + L"." : folder.substr(0, folder.size() - 1);
}

struct StartPlace {
    std::wstring folder;
    std::wstring name;  // what the name box shows
};

// The system picks the folder by rules of its own, which differ between
// versions and weigh what it remembers of earlier runs; the program's path,
// which the editor gives as the initial folder, names no folder at all. So
// the dialog is told where to open, where the Linux build opens it: the
// folder of a path given as the starting name, else the initial folder when
// it is one, else the folder of the last confirmed dialog of this run, else
// the current directory. The name box shows only the starting name's file.
StartPlace StartPlaceOf(const std::wstring& start, const std::wstring& initial_dir) {
    const std::size_t slash = start.find_last_of(L"\\/");
    StartPlace place{L"", slash == std::wstring::npos ? start : start.substr(slash + 1)};
    if (IsFolder(FolderOf(start)))
        place.folder = FolderOf(start);
    else if (IsFolder(initial_dir))
        place.folder = initial_dir;
    else if (IsFolder(LastFolder()))
        place.folder = LastFolder();
    else
        place.folder = CurrentFolder();
    return place;
}

//-----------------------------------------------------------------------------
// The call
//-----------------------------------------------------------------------------

using WideCall = BOOL(WINAPI*)(LPOPENFILENAMEW);

BOOL RunWide(LPOPENFILENAMEA ofn, WideCall call) {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return FALSE;
    }
    if (call == nullptr) {
        // The dialogs' library could not be loaded: no dialog, as after Cancel.
        ofn->lpstrFile[0] = '\0';
        return FALSE;
    }
    const std::wstring filter =
        ofn->lpstrFilter ? WideOfBlock(ofn->lpstrFilter, FilterSize(ofn->lpstrFilter)) : L"";
    const std::wstring title =
        kernel::WideFromUtf8(ofn->lpstrTitle ? ofn->lpstrTitle : "").value_or(L"");
    const std::wstring initial_dir =
        kernel::WideFromUtf8(ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "").value_or(L"");
    const std::wstring extension =
        kernel::WideFromUtf8(ofn->lpstrDefExt ? ofn->lpstrDefExt : "").value_or(L"");
    // Room for any path the user may choose; its UTF-8 must then fit the
    // caller's buffer.
    std::vector<wchar_t> file(32768, L'\0');
    const StartPlace place =
        StartPlaceOf(kernel::WideFromUtf8(ofn->lpstrFile).value_or(L""), initial_dir);
    place.name.copy(file.data(), std::min(place.name.size(), file.size() - 1));
    const std::wstring initial = SpelledApartFromTheFirst(place.folder);

    OPENFILENAMEW wide{};
    wide.lStructSize = sizeof wide;
    wide.hwndOwner = ofn->hwndOwner;
    wide.hInstance = ofn->hInstance;
    wide.lpstrFilter = ofn->lpstrFilter ? filter.c_str() : nullptr;
    wide.nFilterIndex = ofn->nFilterIndex;
    wide.lpstrFile = file.data();
    wide.nMaxFile = static_cast<DWORD>(file.size());
    wide.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
    wide.lpstrTitle = ofn->lpstrTitle ? title.c_str() : nullptr;
    wide.lpstrDefExt = ofn->lpstrDefExt ? extension.c_str() : nullptr;
    // Hooks and templates take A records; the program uses neither. The
    // system's dialog makes each folder it shows the current directory,
    // even when it is cancelled; as on Linux, only a confirmed choice does
    // that, and only when the caller allows it.
    wide.Flags =
        (ofn->Flags & ~static_cast<DWORD>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                                          OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT)) |
        OFN_NOCHANGEDIR;
    if (!call(&wide)) {
        return FALSE;
    }
    ofn->nFilterIndex = wide.nFilterIndex;
    const std::wstring chosen_wide(wide.lpstrFile);
    if (const std::wstring folder = FolderOf(chosen_wide); !folder.empty()) {
        LastFolder() = folder;
        if (!(ofn->Flags & OFN_NOCHANGEDIR))
            SetCurrentDirectoryW(folder.c_str());
    }
    const std::string chosen = kernel::Utf8FromWide(chosen_wide);
    if (chosen.size() + 1 > ofn->nMaxFile) {
        // A name too long for the caller's buffer is not handed back: the
        // call fails with an empty name, which the caller takes for no choice.
        ofn->lpstrFile[0] = '\0';
        return FALSE;
    }
    chosen.copy(ofn->lpstrFile, chosen.size());
    ofn->lpstrFile[chosen.size()] = '\0';
    const std::size_t slash = chosen.find_last_of("\\/");
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = chosen.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(name);
    ofn->nFileExtension =
        static_cast<WORD>(dot == std::string::npos || dot < name ? chosen.size() : dot + 1);
    return TRUE;
}

}  // namespace

// The dialogs' library (and the shell's, which it brings) is loaded when a
// file dialog is first opened, not at start.
BOOL WINAPI GetOpenFileNameUtf8(LPOPENFILENAMEA ofn) {
    static const auto open_dialog =
        kernel::SystemFunction<decltype(::GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
    return RunWide(ofn, open_dialog);
}

BOOL WINAPI GetSaveFileNameUtf8(LPOPENFILENAMEA ofn) {
    static const auto save_dialog =
        kernel::SystemFunction<decltype(::GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    return RunWide(ofn, save_dialog);
}

}  // namespace velmark::win
