/*
 * Implements the Windows file-test fixtures. Join and TempFolder make a folder per test under the
 * temporary path, and the wintest helpers write, read and list files there through the W calls,
 * converting each UTF-8 path with Wide. Each folder is named after the process id, a counter and
 * Cyrillic text, so every path a test builds holds characters that many ANSI code pages lack. The
 * destructor clears read-only attributes before removing everything, and ReadBack shares read,
 * write and delete, so it can read a file that another handle holds open.
 */
#include "tests/kernel/windows/folder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"

namespace velmark::test {

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH + 1];
    // GetTempPathW returns 0 on failure; on success the path ends in a backslash, so the folder
    // name is appended directly.
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    if (length == 0)
        throw std::runtime_error("no temporary folder");
    // The counter keeps folders within one process apart: the second folder made by process 1234
    // is velmark-1234-2-Папка.
    static int counter = 0;
    const std::wstring folder = std::wstring(base, length) + L"velmark-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++counter) + L"-Папка";
    if (!CreateDirectoryW(folder.c_str(), nullptr))
        throw std::runtime_error("cannot create the test folder");
    path_ = kernel::Utf8FromWide(folder);
}

TempFolder::~TempFolder() {
    // Errors are collected here instead of thrown, so the destructor never throws, even when the
    // folder is already gone.
    std::error_code ignored;
    // Read-only files left by a test must go too.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(wintest::Wide(path_), ignored))
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(wintest::Wide(path_), ignored);
}

}  // namespace velmark::test

namespace velmark::wintest {

std::wstring Wide(const std::string& utf8) {
    return kernel::WideFromUtf8(utf8).value();
}

void WriteFixture(const std::string& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path);
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write also throws, so a fixture is never left with only part of its bytes.
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

std::optional<std::string> ReadBack(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes = ReadToEnd(file);
    CloseHandle(file);
    return bytes;
}

std::string ReadToEnd(HANDLE handle) {
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    // The loop ends on a failed read or on a read of zero bytes, which is the end of a file or a
    // closed writer of a pipe; a failure midway returns what was read up to then.
    while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, got);
    return bytes;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Wide(folder)))
        names.push_back(kernel::Utf8FromWide(entry.path().filename().wstring()));
    // Sorting the UTF-8 names makes the listing independent of the order the folder returns them
    // in, so tests can compare it with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velmark::wintest
