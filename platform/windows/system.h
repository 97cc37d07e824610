// On Windows the system's own headers are the platform (platform/win32.h
// includes this file there).
//
// The program's 8-bit paths are UTF-8 on both systems: that is how Linux file
// systems hold names, and it can name every file. The system's A calls read
// their strings in the ANSI code page instead, which cannot name a folder
// such as "Папка" on a Western system. So the calls that take or give a path
// are ours on Windows: each converts between UTF-8 and UTF-16 and calls the
// W function, under the A name the code above uses. Texts of windows and
// controls stay in the ANSI code page, as the pattern names are.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <oleacc.h>

namespace velmark::kernel {

HANDLE WINAPI CreateFileUtf8(LPCSTR name, DWORD access, DWORD share_mode,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE template_file);
DWORD WINAPI GetFileAttributesUtf8(LPCSTR name);
BOOL WINAPI GetFileAttributesExUtf8(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information);
BOOL WINAPI DeleteFileUtf8(LPCSTR name);
BOOL WINAPI MoveFileExUtf8(LPCSTR existing, LPCSTR replacement, DWORD flags);
DWORD WINAPI GetCurrentDirectoryUtf8(DWORD size, LPSTR buffer);
BOOL WINAPI SetCurrentDirectoryUtf8(LPCSTR path);
DWORD WINAPI GetFullPathNameUtf8(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part);
DWORD WINAPI GetModuleFileNameUtf8(HMODULE module, LPSTR buffer, DWORD size);
// The system's message in UTF-8, as the paths beside it in a message are.
DWORD WINAPI FormatMessageUtf8(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                               LPSTR buffer, DWORD size, va_list* arguments);

}  // namespace velmark::kernel

namespace velmark::win {

// The common file dialogs with UTF-8 paths in and out (lpstrFile,
// lpstrInitialDir); filter, title and default extension are ASCII.
BOOL WINAPI GetOpenFileNameUtf8(LPOPENFILENAMEA ofn);
BOOL WINAPI GetSaveFileNameUtf8(LPOPENFILENAMEA ofn);

// COM, which the screen-reader names need: its library and the two it
// brings are loaded on the first call, not before the program's first line.
HRESULT WINAPI CoInitializeExWhenNeeded(LPVOID reserved, DWORD model);
void WINAPI CoUninitializeWhenNeeded();
HRESULT WINAPI CoCreateInstanceWhenNeeded(REFCLSID class_id, LPUNKNOWN outer, DWORD context,
                                          REFIID interface_id, LPVOID* object);

}  // namespace velmark::win

#define CreateFileA velmark::kernel::CreateFileUtf8
#define GetFileAttributesA velmark::kernel::GetFileAttributesUtf8
#define GetFileAttributesExA velmark::kernel::GetFileAttributesExUtf8
#define DeleteFileA velmark::kernel::DeleteFileUtf8
#define MoveFileExA velmark::kernel::MoveFileExUtf8
#define GetCurrentDirectoryA velmark::kernel::GetCurrentDirectoryUtf8
#define SetCurrentDirectoryA velmark::kernel::SetCurrentDirectoryUtf8
#define GetFullPathNameA velmark::kernel::GetFullPathNameUtf8
#define GetModuleFileNameA velmark::kernel::GetModuleFileNameUtf8
#define FormatMessageA velmark::kernel::FormatMessageUtf8
#define GetOpenFileNameA velmark::win::GetOpenFileNameUtf8
#define GetSaveFileNameA velmark::win::GetSaveFileNameUtf8
#define CoInitializeEx velmark::win::CoInitializeExWhenNeeded
#define CoUninitialize velmark::win::CoUninitializeWhenNeeded
#define CoCreateInstance velmark::win::CoCreateInstanceWhenNeeded

// Dialogs run by template identifier come from the program's table (see
// UseDialogTemplates), with a font that fits the screen
// (platform/windows/dialog_box.h).
#include "platform/windows/dialog_box.h"
