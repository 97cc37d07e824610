// WriteFileSafely on Windows: the bytes go into a new file beside the
// target, are flushed, and the new file then takes the target's place in
// one rename (MoveFileExW, replacing, with write-through). Every failure
// leaves an existing file as it was and removes the new one. The new file
// gets the old one's attributes; its security is the folder's, as for any
// new file there. ReplaceFileW would keep the old file's security too, but
// can leave a temporary file of its own behind when it fails.
#include "platform/kernel/safe_write.h"

#include <random>
#include <string>

#include "platform/kernel/windows/wide.h"

namespace velmark {
namespace {

SafeWriteResult Failed(DWORD error, const char* reason = nullptr) {
    SafeWriteResult result;
    result.ok = false;
    result.error = error;
    result.reason = reason;
    return result;
}

SafeWriteResult FailedNow(const char* reason = nullptr) {
    return Failed(::GetLastError(), reason);
}

// Owns one handle.
class Handle {
  public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    // Closes now, as a failed close can mean lost data; false on failure.
    bool Close() {
        const HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || ::CloseHandle(h);
    }
    void Reset(HANDLE h) {
        Close();
        h_ = h;
    }

  private:
    HANDLE h_;
};

bool WriteAll(HANDLE file, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(file, bytes, chunk, &written, nullptr))
            return false;
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

// Opens into `h`, with `access`, what `path` names when it is no disk
// file: a device (NUL, CON, COM1) or a pipe. Such a name is never replaced.
// False for a disk file or a folder, and for a name that opens nothing.
bool OpenDeviceOrPipe(const std::wstring& path, DWORD access, Handle& h) {
    h.Reset(::CreateFileW(path.c_str(), access,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.ok() && ::GetFileType(h.get()) == FILE_TYPE_DISK)
        h.Close();
    return h.ok();
}

// True when a program holds `target` open without sharing its deletion:
// the rename over it would fail ("access denied"), and the user is better
// told who is in the way.
bool HeldWithoutSharingDelete(const std::wstring& target) {
    const HANDLE h = ::CreateFileW(target.c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

constexpr wchar_t kNameLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 8;
constexpr wchar_t kTemporaryEnd[] = L".tmp";

// True when `entry` is a name TemporaryName gives for the target `name`:
// "NAME.", eight letters, ".tmp".
bool IsTemporaryOf(const std::wstring& entry, const std::wstring& name) {
    const std::wstring end = kTemporaryEnd;
    if (entry.size() != name.size() + 1 + kRandomLetters + end.size() ||
        entry.compare(0, name.size(), name) != 0 || entry[name.size()] != L'.' ||
        entry.compare(entry.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    const std::wstring letters = entry.substr(name.size() + 1, kRandomLetters);
    return letters.find_first_not_of(kNameLetters) == std::wstring::npos;
}

FILETIME ProcessStart() {
    FILETIME created{}, ended{}, in_kernel{}, in_user{};
    ::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &in_kernel, &in_user);
    return created;
}

// Removes what saves of `target` killed before their rename left beside
// it: files with the names of its temporaries, last written before this
// process started (a save running now writes its file after it made it).
void RemoveStaleTemporaries(const std::wstring& target) {
    const std::wstring::size_type slash = target.find_last_of(L"\\/");
    if (slash == std::wstring::npos) {
        return;
    }
    const std::wstring folder = target.substr(0, slash + 1);
    const std::wstring name = target.substr(slash + 1);
    const FILETIME started = ProcessStart();
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + name + L".*" + kTemporaryEnd).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const DWORD kinds = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((entry.dwFileAttributes & kinds) == 0 && IsTemporaryOf(entry.cFileName, name) &&
            ::CompareFileTime(&entry.ftLastWriteTime, &started) < 0) {
            ::DeleteFileW((folder + entry.cFileName).c_str());
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
}

// A name beside `target` that nothing has: the target's name with a
// random ending, so that it stays in the same folder and on the same volume.
// The ending may take a path near the length limit past it.
std::wstring TemporaryName(const std::wstring& target, std::minstd_rand& random) {
    std::wstring name = target + L".";
    for (std::size_t i = 0; i < kRandomLetters; ++i)
        name += kNameLetters[random() % (sizeof kNameLetters / sizeof kNameLetters[0] - 1)];
    return kernel::ExtendedLengthPath(name + kTemporaryEnd);
}

}  // namespace

SafeWriteResult WriteFileSafely(const char* path, const void* data, std::size_t size,
                                SpecialFiles special) {
    if (path == nullptr || *path == '\0')
        return Failed(ERROR_PATH_NOT_FOUND, kNoFileNameReason);
    const auto target = kernel::WidePathFromUtf8(path);
    if (!target)
        return FailedNow();

    const DWORD attributes = ::GetFileAttributesW(target->c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const bool write_into = special == SpecialFiles::kWriteInto;
    Handle stream(INVALID_HANDLE_VALUE);
    if (OpenDeviceOrPipe(*target, write_into ? GENERIC_WRITE : 0, stream) ||
        (exists && (attributes & FILE_ATTRIBUTE_DEVICE) != 0)) {
        if (!write_into)
            return Failed(ERROR_ACCESS_DENIED, kNotRegularFileReason);
        if (!stream.ok() || !WriteAll(stream.get(), data, size))
            return FailedNow();
        return {};
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Failed(ERROR_ACCESS_DENIED, kNotRegularFileReason);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failed(ERROR_ACCESS_DENIED, kReadOnlyReason);
    if (exists && HeldWithoutSharingDelete(*target))
        return Failed(ERROR_SHARING_VIOLATION, kInUseReason);

    RemoveStaleTemporaries(*target);
    std::minstd_rand random(static_cast<unsigned>(::GetTickCount64() ^ ::GetCurrentProcessId()));
    std::wstring temporary;
    Handle file(INVALID_HANDLE_VALUE);
    for (int attempt = 0; attempt < 16 && !file.ok(); ++attempt) {
        temporary = TemporaryName(*target, random);
        file.Reset(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.ok() && ::GetLastError() != ERROR_FILE_EXISTS)
            return FailedNow();
    }
    if (!file.ok())
        return FailedNow();

    // Once the new file exists, every failure removes it again; the target
    // has not been touched.
    auto abandon = [&](DWORD error) {
        file.Close();
        ::DeleteFileW(temporary.c_str());
        return Failed(error);
    };
    if (!WriteAll(file.get(), data, size) || !::FlushFileBuffers(file.get()))
        return abandon(::GetLastError());
    if (!file.Close())
        return abandon(::GetLastError());

    // The old file's attributes (hidden, archive...) go to the new one.
    if (exists)
        ::SetFileAttributesW(temporary.c_str(), attributes);
    // One rename puts the new file in place of the old one, or fails and
    // changes nothing; a program that holds the old file open without
    // letting it be deleted makes it fail.
    if (!::MoveFileExW(temporary.c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temporary.c_str());
        if (error == ERROR_SHARING_VIOLATION ||
            (error == ERROR_ACCESS_DENIED && HeldWithoutSharingDelete(*target)))
            return Failed(ERROR_SHARING_VIOLATION, kInUseReason);
        return Failed(error);
    }
    return {};
}

// The names here come from the tick count and the process: nothing to seed.
void testing::SeedTemporaryNames(unsigned) {}

}  // namespace velmark
