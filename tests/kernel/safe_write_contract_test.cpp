// One contract, two routines: the cases safe_write.h promises, run against
// the POSIX routine here and the Windows one under Wine, each set up with
// its own system's calls (contract_system.h).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/safe_write.h"
#include "platform/win32.h"
#include "tests/kernel/contract_system.h"

namespace velmark {

namespace contract {

// The same calls on both systems: CreateFileA takes UTF-8 on each.
Holder::Holder(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

Holder::~Holder() {
    if (ok()) {
        CloseHandle(handle_);
    }
}

bool Holder::ok() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

}  // namespace contract
namespace {

using contract::Entries;
using contract::Folder;
using contract::Get;
using contract::Put;
using Names = std::vector<std::string>;

using namespace std::string_literals;

// Bytes that a text-mode write would change: CR LF, 0x1A, NUL.
const std::string kOld = "old\r\n\x1A\0bytes"s;
const std::string kNew = "new\0bytes\n"s + std::string(70000, 'n');

SafeWriteResult Save(const std::string& path) {
    return WriteFileSafely(path.c_str(), kNew.data(), kNew.size());
}

// A target the write must refuse, leaving the folder and the file as they were.
struct Refusal {
    const char* what;
    // Makes the case in `folder` and returns the name to write; `keep` holds
    // what must stay alive during the write.
    std::function<std::string(const Folder& folder, std::shared_ptr<void>& keep)> set_up;
    DWORD error;         // ERROR_SUCCESS: the system's own number, not checked
    const char* reason;  // null: the system's text
    bool pipe = false;   // `keep` is the contract::Pipe; it is never read back
};

TEST(SafeWriteContract, WhatIsRefusedIsLeftAsItWas) {
    const Refusal refusals[] = {
        {"a read-only file",
         [](const Folder& folder, std::shared_ptr<void>&) {
             Put(folder / "ro.cpf", kOld);
             contract::MakeReadOnly(folder / "ro.cpf");
             return folder / "ro.cpf";
         },
         ERROR_ACCESS_DENIED, kReadOnlyReason},
        {"a file another program holds without sharing writes",
         [](const Folder& folder, std::shared_ptr<void>& keep) {
             Put(folder / "held.cpf", kOld);
             auto holder = std::make_shared<contract::Holder>(folder / "held.cpf");
             EXPECT_TRUE(holder->ok());
             keep = holder;
             return folder / "held.cpf";
         },
         ERROR_SHARING_VIOLATION, kInUseReason},
        {"a folder on the way that is missing",
         [](const Folder& folder, std::shared_ptr<void>&) {
             return contract::Join(folder / "missing", "new.cpf");
         },
         ERROR_PATH_NOT_FOUND, nullptr},
        {"a pipe",
         [](const Folder& folder, std::shared_ptr<void>& keep) {
             auto pipe = std::make_shared<contract::Pipe>(folder);
             keep = pipe;
             return pipe->name();
         },
         ERROR_SUCCESS, kNotRegularFileReason, true},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        Folder folder;
        ASSERT_FALSE(folder.path().empty());
        std::shared_ptr<void> keep;
        const std::string path = refusal.set_up(folder, keep);
        const Names before = Entries(folder.path());
        const std::optional<std::string> old = refusal.pipe ? std::nullopt : Get(path);

        const SafeWriteResult result = Save(path);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.changed_in_place);
        if (refusal.error != ERROR_SUCCESS) {
            EXPECT_EQ(result.error, refusal.error);
        }
        if (refusal.reason != nullptr) {
            ASSERT_NE(result.reason, nullptr);
            EXPECT_STREQ(result.reason, refusal.reason);
        }
        EXPECT_EQ(Entries(folder.path()), before) << "a file was made or left beside it";
        if (refusal.pipe) {
            EXPECT_TRUE(static_cast<const contract::Pipe*>(keep.get())->IsStillAPipe());
        } else {
            EXPECT_EQ(Get(path), old);
        }
        contract::MakeWritable(path);
    }
}

TEST(SafeWriteContract, AFileWithSeveralNames) {
    Folder folder;
    Put(folder / "one.cpf", kOld);
    if (!contract::MakeHardLink(folder / "one.cpf", folder / "two.cpf")) {
        GTEST_SKIP() << "this system does not let the test make a second name";
    }
    const SafeWriteResult result = Save(folder / "two.cpf");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Get(folder / "two.cpf"), kNew);
    EXPECT_EQ(Get(folder / "one.cpf"), contract::kAllNamesGetTheSave ? kNew : kOld);
    EXPECT_EQ(Entries(folder.path()), (Names{"one.cpf", "two.cpf"}));
}

TEST(SafeWriteContract, ATargetThatIsALink) {
    Folder folder;
    Put(folder / "real.cpf", kOld);
    if (!contract::MakeSymbolicLink(folder / "real.cpf", folder / "link.cpf")) {
        GTEST_SKIP() << "this system does not let the test make a symbolic link";
    }
    const SafeWriteResult result = Save(folder / "link.cpf");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Get(folder / "link.cpf"), kNew);
    EXPECT_EQ(contract::IsSymbolicLink(folder / "link.cpf"), contract::kLinksStayLinks);
    EXPECT_EQ(Get(folder / "real.cpf"), contract::kLinksStayLinks ? kNew : kOld);
    EXPECT_EQ(Entries(folder.path()), (Names{"link.cpf", "real.cpf"}));
}

}  // namespace
}  // namespace velmark
