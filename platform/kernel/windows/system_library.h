// Functions of system libraries that the program needs only now and then,
// loaded when first called. Every library a program imports is loaded and
// started before its first line runs; the file dialogs' library and the
// shell's bring a dozen more with them, which would all be paid for at
// start by a program that shows its window first. Internal to
// platform/kernel/windows and platform/windows.
#pragma once

#include "platform/win32.h"

namespace velmark::kernel {

// The address of `name` in the system library `library` ("comdlg32.dll"),
// loaded from the system folder alone (never from the program's folder or
// the current one, where a planted copy could lie) on the first call and
// kept for the rest of the run. Null when either cannot be found.
FARPROC SystemProcedure(const wchar_t* library, const char* name);

// SystemProcedure as the function's own type: `Function` is the type of the
// system's declaration, so a call through it is checked as a direct one.
template <typename Function>
Function* SystemFunction(const wchar_t* library, const char* name) {
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(SystemProcedure(library, name)));
}

}  // namespace velmark::kernel
