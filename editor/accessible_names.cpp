#include "editor/accessible_names.h"

#include <string>
#include <utility>

#include "document/field_table.h"
#include "editor/editor_dialog.h"
#include "editor/form_binding.h"
#include "resources/control_ids.h"

namespace velmark {
namespace {

struct FixedName {
    int control;
    const char* name;
};

// The controls that show no field, by what they act on or show. The row and
// the pattern buttons carry the same captions ("Copy", "Ins"), so each says
// which it acts on. The two buttons that lie beneath Copy and Paste of the
// patterns do nothing, and say so.
constexpr FixedName kOtherNames[] = {
    {ids::kPatternList, "Patterns"},
    {ids::kCommandList, "Command rows"},
    {ids::kStatusLabel, "Current pattern and row"},
    {ids::kPatternName, "Rename pattern"},
    {ids::kPatternInsert, "Insert pattern"},
    {ids::kPatternCopy, "Copy pattern"},
    {ids::kPatternPaste, "Paste pattern"},
    {ids::kPatternCopyToFile, "Copy pattern to file"},
    {ids::kPatternPasteFromFile, "Paste pattern from file"},
    {ids::kPatternCopyUnder, "Copy pattern (no action)"},
    {ids::kPatternPasteUnder, "Paste pattern (no action)"},
    {ids::kCommandInsert, "Insert row"},
    {ids::kCommandDelete, "Delete row"},
    {ids::kCommandCopy, "Copy row"},
    {ids::kCommandPaste, "Paste row"},
    {ids::kCommandCopyToFile, "Copy row to file"},
    {ids::kCommandPasteFromFile, "Paste row from file"},
};

const char* FlagLabel(std::uint32_t mask) {
    for (const FlagDesc& flag : kFlagFields) {
        if (flag.mask == mask) {
            return flag.label;
        }
    }
    return "";
}

std::string NameIn(const std::vector<ControlName>& names, int control) {
    for (const ControlName& named : names) {
        if (named.control == control) {
            return named.name;
        }
    }
    return {};
}

std::vector<ControlName> MakeNames() {
    std::vector<ControlName> names;
    for (const RowBinding& b : RowBindings) {
        names.push_back({b.control, kRowFields[b.field].label});
    }
    for (const FieldBinding& b : ParameterBindings) {
        if (b.control != 0) {
            names.push_back({b.control, std::string(kRowFields[kParamsField].label) + " " +
                                            std::to_string(b.field + 1)});
        }
    }
    for (const FieldBinding& b : FlagBindings) {
        if (b.field != 0) {
            names.push_back({b.control, FlagLabel(b.field)});
        }
    }
    for (const ConditionBinding& b : ConditionBindings) {
        names.push_back({b.control, kConditionFields[b.word].label});
    }
    names.push_back({ids::kGuardTrackbar, kFileFields[FileField("guard_percent")].label});
    // The number box beside a trackbar shows its field's value.
    for (const TrackbarPair& pair : TrackbarPairs) {
        std::string value = NameIn(names, pair.trackbar) + " value";
        names.push_back({pair.number_box, std::move(value)});
    }
    for (const FixedName& fixed : kOtherNames) {
        names.push_back({fixed.control, fixed.name});
    }
    return names;
}

std::basic_string<WCHAR> Wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::basic_string<WCHAR> wide(static_cast<std::size_t>(units > 0 ? units : 1), WCHAR{});
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units);
    }
    wide.resize(wide.size() - 1);  // the NUL the conversion wrote
    return wide;
}

// The annotation service, or null where the platform has none. COM stays
// initialised from the naming until the names are taken back.
bool g_com_started = false;

IAccPropServices* AnnotationService() {
    IAccPropServices* services = nullptr;
    const HRESULT created =
        CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                         reinterpret_cast<LPVOID*>(&services));
    return SUCCEEDED(created) ? services : nullptr;
}

}  // namespace

const std::vector<ControlName>& EditorControlNames() {
    static const std::vector<ControlName> names = MakeNames();
    return names;
}

namespace {

bool g_named = false;

void NameNow(HWND dialog) {
    if (!g_com_started) {
        g_com_started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    g_named = true;
    IAccPropServices* services = AnnotationService();
    if (services == nullptr) {
        return;
    }
    for (const ControlName& named : EditorControlNames()) {
        services->SetHwndPropStr(GetDlgItem(dialog, named.control), OBJID_CLIENT, CHILDID_SELF,
                                 PROPID_ACC_NAME, Wide(named.name).c_str());
    }
    services->Release();
}

// A timer's message comes when nothing else waits, painting included.
void CALLBACK NameWhenIdle(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    KillTimer(dialog, timer);
    if (!g_named) {
        NameNow(dialog);
    }
}

bool ScreenReaderRuns() {
    BOOL runs = FALSE;
    return SystemParametersInfoA(SPI_GETSCREENREADER, 0, &runs, 0) && runs;
}

}  // namespace

void NameEditorControls(HWND dialog) {
    g_named = false;
    if (ScreenReaderRuns()) {
        NameNow(dialog);
    } else {
        SetTimer(dialog, kNamingTimer, 0, NameWhenIdle);
    }
}

void ForgetEditorControlNames(HWND dialog) {
    KillTimer(dialog, kNamingTimer);
    if (!g_named) {
        return;
    }
    g_named = false;
    if (IAccPropServices* services = AnnotationService()) {
        const MSAAPROPID name = PROPID_ACC_NAME;
        for (const ControlName& named : EditorControlNames()) {
            services->ClearHwndProps(GetDlgItem(dialog, named.control), OBJID_CLIENT, CHILDID_SELF,
                                     &name, 1);
        }
        services->Release();
    }
    if (g_com_started) {
        CoUninitialize();
        g_com_started = false;
    }
}

}  // namespace velmark
