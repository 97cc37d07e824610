// COM's calls through the library loaded on first use.
#include "platform/win32.h"
#include "platform/kernel/windows/system_library.h"

// The system's own declarations are meant here.
#undef CoInitializeEx
#undef CoUninitialize
#undef CoCreateInstance

namespace velmark::win {

HRESULT WINAPI CoInitializeExWhenNeeded(LPVOID reserved, DWORD model) {
    // The lookup runs only on the first call and the static keeps its result, so the library is
    // loaded when COM is first needed; if `call` tests false, the later calls see that too.
    static const auto call =
        kernel::SystemFunction<decltype(::CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    // Without the function, the caller gets E_NOTIMPL as a failure instead of a call through an
    // empty pointer.
    return call ? call(reserved, model) : E_NOTIMPL;
}

void WINAPI CoUninitializeWhenNeeded() {
    static const auto call =
        kernel::SystemFunction<decltype(::CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (call)
        call();
}

HRESULT WINAPI CoCreateInstanceWhenNeeded(REFCLSID class_id, LPUNKNOWN outer, DWORD context,
                                          REFIID interface_id, LPVOID* object) {
    static const auto call =
        kernel::SystemFunction<decltype(::CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    if (!call) {
        // Clears the out pointer when one is given, so a caller that checks only the pointer sees
        // no object.
        if (object)
            *object = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    return call(class_id, outer, context, interface_id, object);
}

}  // namespace velmark::win
