// The common file dialogs with UTF-8 paths (platform/windows/system.h).
#include <algorithm>
#include <string>
#include <vector>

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

using WideCall = BOOL(WINAPI*)(LPOPENFILENAMEW);

BOOL RunWide(LPOPENFILENAMEA ofn, WideCall call) {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
        return FALSE;
    }
    const std::wstring filter =
        ofn->lpstrFilter ? WideOfBlock(ofn->lpstrFilter, FilterSize(ofn->lpstrFilter)) : L"";
    const std::wstring title =
        kernel::WideFromUtf8(ofn->lpstrTitle ? ofn->lpstrTitle : "").value_or(L"");
    const std::wstring folder =
        kernel::WideFromUtf8(ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "").value_or(L"");
    const std::wstring extension =
        kernel::WideFromUtf8(ofn->lpstrDefExt ? ofn->lpstrDefExt : "").value_or(L"");
    // Room for any path the user may choose; its UTF-8 must then fit the
    // caller's buffer.
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring start = kernel::WideFromUtf8(ofn->lpstrFile).value_or(L"");
    start.copy(file.data(), std::min(start.size(), file.size() - 1));

    OPENFILENAMEW wide{};
    wide.lStructSize = sizeof wide;
    wide.hwndOwner = ofn->hwndOwner;
    wide.hInstance = ofn->hInstance;
    wide.lpstrFilter = ofn->lpstrFilter ? filter.c_str() : nullptr;
    wide.nFilterIndex = ofn->nFilterIndex;
    wide.lpstrFile = file.data();
    wide.nMaxFile = static_cast<DWORD>(file.size());
    wide.lpstrInitialDir = ofn->lpstrInitialDir ? folder.c_str() : nullptr;
    wide.lpstrTitle = ofn->lpstrTitle ? title.c_str() : nullptr;
    wide.lpstrDefExt = ofn->lpstrDefExt ? extension.c_str() : nullptr;
    // Hooks and templates take A records; the program uses neither.
    wide.Flags = ofn->Flags & ~static_cast<DWORD>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                                                  OFN_ENABLETEMPLATEHANDLE | OFN_ALLOWMULTISELECT);
    if (!call(&wide)) {
        return FALSE;
    }
    ofn->nFilterIndex = wide.nFilterIndex;
    const std::string chosen = kernel::Utf8FromWide(wide.lpstrFile);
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

BOOL WINAPI GetOpenFileNameUtf8(LPOPENFILENAMEA ofn) {
    return RunWide(ofn, ::GetOpenFileNameW);
}

BOOL WINAPI GetSaveFileNameUtf8(LPOPENFILENAMEA ofn) {
    return RunWide(ofn, ::GetSaveFileNameW);
}

}  // namespace velmark::win
