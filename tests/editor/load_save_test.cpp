// Loading and saving through the LOAD and SAVE buttons and the file
// dialogs, checked by the bytes of the document and of the files; and the
// failures that must change nothing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QLineEdit>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "bytes.h"
#include "editor/editing_commands.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor_harness.h"
#include "platform/testing.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using LoadSaveTest = EditorTest;

// A random image whose pattern `shown`, row 0, conditions and guard the
// form can show as they are, so passing them through it changes no byte.
std::vector<std::uint8_t> RandomImage(unsigned seed, int shown = 0) {
    static PatternFile file;
    FillRandom(file, seed);
    CommandRecord& row = file.patterns[shown].rows[0];
    row.type %= 20;
    row.dpad %= 9;
    row.flags &= kKnownFlags;
    OperatingConditions& conditions = file.patterns[shown].conditions;
    for (const ConditionBinding& binding : ConditionBindings) {
        const auto word = static_cast<std::uint32_t>(GetConditionWord(conditions, binding.word));
        int count = 0;
        if (binding.kind == ControlKind::kCheck)
            count = 2;
        if (binding.kind == ControlKind::kTrackbar)
            count = 101;
        for (const ChoiceComboBinding& combo : ChoiceCombos) {
            if (combo.control == binding.control)
                count = combo.table->count;
        }
        if (count != 0)
            SetConditionWord(conditions, binding.word, static_cast<int>(word % count));
    }
    file.guard_percent %= 101;
    return ImageOf(file);
}

void Load(HWND dialog, const std::string& path) {
    LoadAsUser(dialog, path);
}

// Saves to `path`; answers the overwrite question when the file exists.
void Save(HWND dialog, const std::string& path) {
    const bool exists = FileExists(path);
    ChooseInNextFileDialog(path);
    if (exists)
        AnswerNextMessageBox(IDYES);
    ClickButton(dialog, ids::kSave);
}

std::string FileName() {
    return TheEditorState().current_file_name;
}

TEST_F(LoadSaveTest, LoadingAndSavingWithoutEditsGivesTheSameFile) {
    const auto original = RandomImage(1);
    WriteBytes(Path("in.cpf"), original.data(), original.size());
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  Load(dialog, Path("in.cpf"));
                  EXPECT_EQ(ImageOf(TheDocument()), original);
                  EXPECT_EQ(FileName(), Path("in.cpf"));
                  Save(dialog, Path("out.cpf"));
                  EXPECT_EQ(FileName(), Path("out.cpf"));
                  EXPECT_EQ(ReadBytes(Path("out.cpf")), original);
                  // The next save starts on that path, so confirming it writes there again.
                  EXPECT_EQ(OfferedSavePath(dialog), Path("out.cpf"));
              }),
              1);
    EXPECT_EQ(FolderEntries(Path("")), (std::vector<std::string>{"in.cpf", "out.cpf"}));
}

// The image is not cleared first: a short file replaces its leading bytes.
TEST_F(LoadSaveTest, ShortFilesReplaceOnlyTheirLeadingBytes) {
    const auto first = RandomImage(2);
    WriteBytes(Path("full.cpf"), first.data(), first.size());
    const auto head = RandomImage(3);
    WriteBytes(Path("head.cpf"), head.data(), 188);
    WriteBytes(Path("empty.cpf"), "", 0);
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  Load(dialog, Path("full.cpf"));
                  MessageBoxSeen told;
                  ChooseInNextFileDialog(Path("head.cpf"));
                  AnswerNextMessageBox(IDOK, &told);
                  ClickButton(dialog, ids::kLoad);
                  EXPECT_TRUE(told.shown);
                  EXPECT_NE(told.text.find(Path("head.cpf")), std::string::npos) << told.text;
                  EXPECT_NE(told.text.find("This file holds 188 bytes, fewer than a pattern "
                                           "file's 193,388. Only the first 188 bytes of the "
                                           "patterns have been replaced"),
                            std::string::npos)
                      << told.text;
                  auto expected = first;
                  std::copy(head.begin(), head.begin() + 188, expected.begin());
                  EXPECT_EQ(ImageOf(TheDocument()), expected);
                  EXPECT_EQ(ControlText(dialog, ids::kGuardValue),
                            std::to_string(TheDocument().guard_percent));

                  ClickListRow(dialog, ids::kCommandList, 4);
                  Load(dialog, Path("empty.cpf"));
                  EXPECT_EQ(ImageOf(TheDocument()), expected);
                  EXPECT_EQ(FileName(), Path("empty.cpf"));
                  EXPECT_EQ(TheEditorState().current_row, 0);
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);

                  Save(dialog, Path("saved.cpf"));
                  EXPECT_EQ(ReadBytes(Path("saved.cpf")).size(), kPatternFileSize);
              }),
              1);
}

// Loading keeps the current pattern and both clipboards.
TEST_F(LoadSaveTest, LoadKeepsThePatternSelectedAndTheClipboards) {
    PatternFile* other = new PatternFile{};
    other->patterns[37].rows[0].type = 12;
    std::strcpy(other->names[37].text, "New 37");
    WriteBytes(Path("other.cpf"), other, sizeof *other);
    delete other;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  TheDocument().patterns[37].rows[2].type = 6;
                  ClickListRow(dialog, ids::kPatternList, 37);
                  ClickListRow(dialog, ids::kCommandList, 2);
                  ClickButton(dialog, ids::kCommandCopy);
                  Load(dialog, Path("other.cpf"));
                  EXPECT_EQ(TheEditorState().current_pattern, 37);
                  EXPECT_EQ(ListSelection(dialog, ids::kPatternList), 37);
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 37), "037 : New 37");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 0), "00 : 2B");
                  EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), 12);
                  ClickListRow(dialog, ids::kCommandList, 5);
                  ClickButton(dialog, ids::kCommandPaste);
                  EXPECT_EQ(TheDocument().patterns[37].rows[5].type, 6);
              }),
              1);
}

// What is typed but not stored: LOAD asks first, No keeps it in the form
// with no file dialog; a confirmed load drops it (for undo to put back), a
// cancelled one leaves it in the form alone; a save stores it first,
// confirmed or not.
TEST_F(LoadSaveTest, TypedValuesAreAskedForByLoadAndKeptBySave) {
    PatternFile* zero = new PatternFile{};
    WriteBytes(Path("zero.cpf"), zero, sizeof *zero);
    delete zero;
    enum class Dialog { kConfirmed, kCancelled, kNeverShown };
    struct Case {
        const char* name;
        int button;
        int answer;  // to LOAD's question; 0: none expected
        Dialog dialog;
        const char* shown_after;
        std::int32_t stored_after;
    };
    const Case cases[] = {
        {"load", ids::kLoad, IDYES, Dialog::kConfirmed, "0", 0},
        {"load refused at the question", ids::kLoad, IDNO, Dialog::kNeverShown, "1234", 0},
        {"cancelled load", ids::kLoad, IDYES, Dialog::kCancelled, "1234", 0},
        {"save", ids::kSave, 0, Dialog::kConfirmed, "1234", 1234},
        {"cancelled save", ids::kSave, 0, Dialog::kCancelled, "1234", 1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Path(std::string(c.name) + ".cpf");
        bool file_dialog_shown = false;
        MessageBoxSeen question;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      ClickListRow(dialog, ids::kPatternList, 2);
                      TypeInto(dialog, ids::kRangeMin, "1234");
                      if (c.answer != 0) {
                          AnswerNextMessageBox(c.answer, &question);
                      }
                      if (c.dialog == Dialog::kConfirmed) {
                          ChooseInNextFileDialog(c.button == ids::kLoad ? Path("zero.cpf") : target,
                                                 [&] { file_dialog_shown = true; });
                      } else if (c.dialog == Dialog::kCancelled) {
                          CancelNextFileDialog();
                      }  // else a file dialog would wait for the guard and fail the test
                      ClickButton(dialog, c.button);
                      EXPECT_EQ(ControlText(dialog, ids::kRangeMin), c.shown_after);
                      EXPECT_EQ(TheDocument().patterns[2].conditions.range_min, c.stored_after);
                      EXPECT_EQ(file_dialog_shown, c.dialog == Dialog::kConfirmed);
                  }),
                  1);
        if (c.answer != 0) {
            EXPECT_TRUE(question.shown);
            EXPECT_EQ(question.text,
                      "There are changes that have not been saved. Load another file anyway?");
            EXPECT_EQ(question.default_button, IDNO);
        }
        if (c.button == ids::kSave) {
            EXPECT_EQ(FileExists(target), c.dialog == Dialog::kConfirmed);
        }
        if (c.button == ids::kSave && c.dialog == Dialog::kConfirmed) {
            PatternFile* saved = new PatternFile{};
            const auto bytes = ReadBytes(target);
            ASSERT_EQ(bytes.size(), kPatternFileSize);
            std::memcpy(saved, bytes.data(), bytes.size());
            EXPECT_EQ(saved->patterns[2].conditions.range_min, 1234);
            delete saved;
        }
    }
}

TEST_F(LoadSaveTest, FileDialogsOfferTheirFiltersAndAddNoExtension) {
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  QStringList open_filters;
                  QString open_selected;
                  testing::RunInNextModalLoop([&](HWND modal) {
                      QFileDialog* file_dialog = testing::FileDialogOf(modal);
                      ASSERT_NE(file_dialog, nullptr);
                      open_filters = file_dialog->nameFilters();
                      open_selected = file_dialog->selectedNameFilter();
                      file_dialog->reject();
                  });
                  ClickButton(dialog, ids::kLoad);
                  ASSERT_EQ(open_filters.size(), 2);
                  EXPECT_TRUE(open_filters[0].startsWith("cpf Files(*.cpf)"));
                  EXPECT_TRUE(open_filters[1].startsWith("All Files"));
                  EXPECT_TRUE(open_selected.startsWith("cpf Files(*.cpf)"));

                  QStringList save_filters;
                  testing::RunInNextModalLoop([&](HWND modal) {
                      QFileDialog* file_dialog = testing::FileDialogOf(modal);
                      ASSERT_NE(file_dialog, nullptr);
                      save_filters = file_dialog->nameFilters();
                      file_dialog->reject();
                  });
                  ChooseInNextFileDialog(Path("noext"));
                  // The first action only looks; the name goes in with the next dialog.
                  ClickButton(dialog, ids::kSave);
                  ClickButton(dialog, ids::kSave);
                  ASSERT_EQ(save_filters.size(), 1);
                  EXPECT_TRUE(save_filters[0].startsWith("All Files"));
              }),
              1);
    EXPECT_EQ(FolderEntries(Path("")), std::vector<std::string>{"noext"});
}

// The save dialog leaves the current directory where the file went; the
// open dialog restores it. The exchange files follow.
TEST_F(LoadSaveTest, ASaveIntoAnotherFolderMovesWhereTheExchangeFilesGo) {
    std::filesystem::create_directory(Path("elsewhere"));
    std::filesystem::create_directory(Path("sub"));
    PatternFile* zero = new PatternFile{};
    WriteBytes(Path("elsewhere/x.cpf"), zero, sizeof *zero);
    delete zero;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  Load(dialog, Path("elsewhere/x.cpf"));
                  ClickButton(dialog, ids::kCommandCopyToFile);
                  EXPECT_TRUE(FileExists(Path(kCommandExchangeFile)));

                  Save(dialog, Path("sub/y.cpf"));
                  ClickButton(dialog, ids::kPatternCopyToFile);
                  EXPECT_TRUE(FileExists(Path(std::string("sub/") + kPatternExchangeFile)));
                  EXPECT_FALSE(FileExists(Path(kPatternExchangeFile)));
              }),
              1);
    EXPECT_FALSE(FileExists(Path(std::string("elsewhere/") + kCommandExchangeFile)));
}

//-----------------------------------------------------------------------------
// Failures: nothing is lost, and the user is told
//-----------------------------------------------------------------------------

// Keeps the process's file size limit low for as long as it lives, with the
// signal that would end the process ignored.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        saved_handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, saved_handler_);
    }

  private:
    rlimit saved_{};
    sighandler_t saved_handler_;
};

void ExpectFailureMessage(const MessageBoxSeen& seen, HWND dialog, const char* headline,
                          const std::string& path) {
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.owner, dialog);
    EXPECT_EQ(seen.caption, "Velmark English");
    EXPECT_NE(seen.text.find(headline), std::string::npos) << seen.text;
    EXPECT_NE(seen.text.find(path), std::string::npos) << seen.text;
}

TEST_F(LoadSaveTest, ASaveThatCannotBeWrittenLeavesTheOldFileAndSaysSo) {
    const auto old_content = RandomImage(4);
    WriteBytes(Path("keep.cpf"), old_content.data(), old_content.size());
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string path;
        bool disk_full;
        std::function<void()> once_chosen;  // what changes after the file dialog
        const char* consequence;            // what the message says became of the path
    };
    constexpr const char* kLeft = "A file already at this path has been left as it was.";
    constexpr const char* kNone = "No file has been written.";
    const Case cases[] = {
        {"missing folder", Path("missing/new.cpf"), false, {}, kNone},
        {"disk full", Path("keep.cpf"), true, {}, kLeft},
        {"parent is a file", Path("keep.cpf/new.cpf"), false, {}, kNone},
        {"a folder made at the path", Path("taken.cpf"), false,
         [this] { fs::create_directory(Path("taken.cpf")); }, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxSeen seen;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      TypeInto(dialog, ids::kParam0, "5");
                      ChooseInNextFileDialog(c.path, c.once_chosen);
                      if (c.disk_full)
                          AnswerNextMessageBox(IDYES);  // replace it?
                      AnswerNextMessageBox(IDOK, &seen);
                      {
                          FileSizeLimit limit(c.disk_full ? 4096 : RLIM_INFINITY);
                          ClickButton(dialog, ids::kSave);
                      }
                      ExpectFailureMessage(seen, dialog, "could not be saved", c.path);
                      EXPECT_NE(seen.text.find(c.consequence), std::string::npos) << seen.text;
                      // The title still names what the editor holds: no file yet.
                      EXPECT_EQ(FileName(), "");
                      char title[256] = {};
                      GetWindowTextA(dialog, title, sizeof title);
                      EXPECT_STREQ(title, "Untitled* - Velmark English");
                  }),
                  1);
        EXPECT_EQ(ReadBytes(Path("keep.cpf")), old_content);
        std::vector<std::string> left = FolderEntries(Path(""));
        std::erase(left, "taken.cpf");
        EXPECT_EQ(left, std::vector<std::string>{"keep.cpf"});
    }
    EXPECT_TRUE(fs::is_empty(Path("taken.cpf")));
}

TEST_F(LoadSaveTest, ALoadThatFailsChangesNothingAndSaysSo) {
    const auto base = RandomImage(5, 2);
    WriteBytes(Path("base.cpf"), base.data(), base.size());
    std::vector<std::uint8_t> longer = RandomImage(6);
    longer.push_back(0x5A);
    WriteBytes(Path("long.cpf"), longer.data(), longer.size());
    WriteBytes(Path("locked.cpf"), base.data(), base.size());

    struct Case {
        const char* name;
        std::string path;
        std::function<void()> once_chosen = {};
        const char* reason = "";  // what the message gives as the cause
    };
    // Files that another program takes away or replaces after the choice.
    namespace fs = std::filesystem;
    const auto replace = [this](const char* name,
                                const std::function<void(const std::string&)>& by) {
        return [this, name, by] {
            fs::remove(Path(name));
            by(Path(name));
        };
    };
    for (const char* name : {"gone.cpf", "folder.cpf", "pipe.cpf", "grown.cpf"})
        WriteBytes(Path(name), base.data(), base.size());
    fs::create_directory(Path("parent"));
    WriteBytes(Path("parent/inner.cpf"), base.data(), base.size());

    const Case cases[] = {
        {"longer than a pattern file", Path("long.cpf")},
        {"held open by another", Path("locked.cpf")},
        {"gone after the choice", Path("gone.cpf"), replace("gone.cpf", [](auto&) {})},
        {"a folder after the choice", Path("folder.cpf"),
         replace("folder.cpf", [](const std::string& p) { fs::create_directory(p); }),
         "This is a folder, not a file"},
        {"a named pipe after the choice", Path("pipe.cpf"),
         replace("pipe.cpf", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }),
         "not a regular file"},
        {"a device", "/dev/null", {}, "not a regular file"},
        {"longer after the choice", Path("grown.cpf"),
         replace("grown.cpf",
                 [&](const std::string& p) { WriteBytes(p, longer.data(), longer.size()); })},
        {"parent a file after the choice", Path("parent/inner.cpf"),
         [this, &base] {
             fs::remove_all(Path("parent"));
             WriteBytes(Path("parent"), base.data(), base.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE holder = CreateFileA(Path("locked.cpf").c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        MessageBoxSeen seen;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      Load(dialog, Path("base.cpf"));
                      ClickListRow(dialog, ids::kPatternList, 2);
                      ClickListRow(dialog, ids::kCommandList, 3);
                      TypeInto(dialog, ids::kRangeMin, "4321");
                      const auto image = ImageOf(TheDocument());
                      const std::string label = ListRowText(dialog, ids::kCommandList, 3);

                      AnswerNextMessageBox(IDYES);  // load over the unsaved 4321
                      ChooseInNextFileDialog(c.path, c.once_chosen);
                      AnswerNextMessageBox(IDOK, &seen);
                      ClickButton(dialog, ids::kLoad);
                      ExpectFailureMessage(seen, dialog, "could not be loaded", c.path);
                      EXPECT_NE(seen.text.find(c.reason), std::string::npos) << seen.text;
                      EXPECT_EQ(ImageOf(TheDocument()), image);
                      EXPECT_EQ(FileName(), Path("base.cpf"));
                      EXPECT_EQ(ControlText(dialog, ids::kRangeMin), "4321");
                      EXPECT_EQ(TheEditorState().current_row, 3);
                      EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 3);
                      EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 3), label);
                  }),
                  1);
        CloseHandle(holder);
    }
}

// A path is as long as the system allows: never cut, so a save never goes
// to another file. (A name past the system's limit is refused as any file
// that cannot be opened: see the files opened at start.)
TEST_F(LoadSaveTest, LongPathsLoadAndSaveWhole) {
    std::string deep = Path("");
    while (deep.size() < 1000)
        deep += "/folder-with-a-long-name";
    std::filesystem::create_directories(deep);
    const std::string target = deep + "/out.cpf";
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  TypeInto(dialog, ids::kParam0, "12");
                  Save(dialog, target);
                  EXPECT_EQ(FileName(), target);
                  EXPECT_EQ(ReadBytes(target), ImageOf(TheDocument()));

                  TypeInto(dialog, ids::kParam0, "13");
                  Load(dialog, target);
                  EXPECT_EQ(TheDocument().patterns[0].rows[0].params[0], 12);
                  EXPECT_EQ(FileName(), target);
              }),
              1);
}

TEST_F(LoadSaveTest, FoldersAndNamesInAnyScriptLoadAndSave) {
    const auto image = RandomImage(21);
    const std::string saved_name = "caf\xC3\xA9 \xD0\xB8\xD0\xBC\xD1\x8F \xE5\x90\x8D.cpf";
    for (const char* folder_name : {"M\xC3\xBAsica", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0",
                                    "\xE3\x83\x91\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\xB3"}) {
        SCOPED_TRACE(folder_name);
        const std::string folder = Path(folder_name);
        std::filesystem::create_directory(folder);
        const std::string loaded = folder + "/in.cpf";
        const std::string saved = folder + "/" + saved_name;
        WriteBytes(loaded, image.data(), image.size());
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      Load(dialog, loaded);
                      EXPECT_EQ(ImageOf(TheDocument()), image);
                      EXPECT_EQ(FileName(), loaded);
                      Save(dialog, saved);
                      EXPECT_EQ(FileName(), saved);
                  }),
                  1);
        EXPECT_EQ(ReadBytes(saved), image);
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{saved_name, "in.cpf"}));
    }
}

TEST_F(LoadSaveTest, AFailureMessageShowsAPathInAnyScriptAsItIs) {
    const std::string path = Path("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/missing/x.cpf");
    std::filesystem::create_directory(Path("\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0"));
    MessageBoxSeen seen;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ChooseInNextFileDialog(path);
                  AnswerNextMessageBox(IDOK, &seen);
                  ClickButton(dialog, ids::kSave);
                  ExpectFailureMessage(seen, dialog, "could not be saved", path);
              }),
              1);
}

// A save keeps what the user has made of the file: a link stays a link and
// its file gets the bytes, the permission bits stay, hard links keep sharing
// the content; a read-only file is refused, for root as for anyone.
TEST_F(LoadSaveTest, ASaveKeepsLinksModesAndHardLinksAndRefusesReadOnlyFiles) {
    namespace fs = std::filesystem;
    const auto image = RandomImage(22);
    const auto old_content = RandomImage(23);
    WriteBytes(Path("source.cpf"), image.data(), image.size());
    fs::create_directory(Path("real"));
    for (const char* name : {"real/target.cpf", "shared.cpf", "readonly.cpf"})
        WriteBytes(Path(name), old_content.data(), old_content.size());
    ASSERT_EQ(::chmod(Path("real/target.cpf").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real/target.cpf", Path("link.cpf").c_str()), 0);
    ASSERT_EQ(::link(Path("shared.cpf").c_str(), Path("twin.cpf").c_str()), 0);
    ASSERT_EQ(::chmod(Path("readonly.cpf").c_str(), 0444), 0);

    MessageBoxSeen seen;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  Load(dialog, Path("source.cpf"));
                  Save(dialog, Path("link.cpf"));
                  Save(dialog, Path("shared.cpf"));
                  ChooseInNextFileDialog(Path("readonly.cpf"));
                  AnswerNextMessageBox(IDYES);  // replace it?
                  AnswerNextMessageBox(IDOK, &seen);
                  ClickButton(dialog, ids::kSave);
                  ExpectFailureMessage(seen, dialog, "could not be saved", Path("readonly.cpf"));
                  EXPECT_NE(seen.text.find("read-only"), std::string::npos) << seen.text;
              }),
              1);
    EXPECT_TRUE(fs::is_symlink(Path("link.cpf")));
    EXPECT_EQ(ReadBytes(Path("real/target.cpf")), image);
    struct stat info {};
    ASSERT_EQ(::stat(Path("real/target.cpf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(Path("twin.cpf")), image);
    EXPECT_EQ(ReadBytes(Path("readonly.cpf")), old_content);
    ASSERT_EQ(::stat(Path("readonly.cpf").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(Path("")),
              (std::vector<std::string>{"link.cpf", "readonly.cpf", "real", "shared.cpf",
                                        "source.cpf", "twin.cpf"}));
}

TEST_F(LoadSaveTest, AFileOfMoreThan4GiBIsNotTakenForAShortOne) {
    const auto image = RandomImage(24);
    WriteBytes(Path("base.cpf"), image.data(), image.size());
    const auto head = RandomImage(25);
    WriteBytes(Path("huge.cpf"), head.data(), 100);
    // Sparse: 4 GiB and 100 bytes that take no room on the disk.
    ASSERT_EQ(::truncate(Path("huge.cpf").c_str(), (off_t{1} << 32) + 100), 0);
    MessageBoxSeen seen;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  Load(dialog, Path("base.cpf"));
                  ChooseInNextFileDialog(Path("huge.cpf"));
                  AnswerNextMessageBox(IDOK, &seen);
                  ClickButton(dialog, ids::kLoad);
                  ExpectFailureMessage(seen, dialog, "could not be loaded", Path("huge.cpf"));
                  EXPECT_EQ(ImageOf(TheDocument()), image);
                  EXPECT_EQ(FileName(), Path("base.cpf"));
              }),
              1);
}

// Rewrites the file in place, as a program without a safe save does.
void Overwrite(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A file another program rewrites while it loads is taken whole, the
// version it became, or refused when it never holds still; never half one
// version and half another.
TEST_F(LoadSaveTest, AFileRewrittenWhileItLoadsIsTakenWholeOrRefused) {
    const auto base = RandomImage(26);
    const auto first = RandomImage(27);
    const auto second = RandomImage(28);
    WriteBytes(Path("base.cpf"), base.data(), base.size());
    WriteBytes(Path("busy.cpf"), first.data(), first.size());
    struct Case {
        const char* what;
        bool keeps_writing;  // else one rewrite, in the middle of the first read
        const char* reason;  // of the refusal; null: loaded
    };
    const Case cases[] = {
        {"rewritten once while read", false, nullptr},
        {"rewritten all the time", true, "kept changing while it was read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each read goes in two parts with a pause between, where the writer acts.
        testing::SplitEachRead(c.keeps_writing ? 20 : 300);
        std::atomic<bool> stop{false};
        std::thread writer;
        MessageBoxSeen seen;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      Load(dialog, Path("base.cpf"));
                      ChooseInNextFileDialog(Path("busy.cpf"), [&] {
                          writer = std::thread([&] {
                              if (!c.keeps_writing) {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                  Overwrite(Path("busy.cpf"), second);
                                  return;
                              }
                              for (int round = 0; !stop; ++round)
                                  Overwrite(Path("busy.cpf"), round % 2 == 0 ? second : first);
                          });
                      });
                      if (c.reason != nullptr)
                          AnswerNextMessageBox(IDOK, &seen);
                      ClickButton(dialog, ids::kLoad);
                      stop = true;
                      writer.join();
                      testing::SplitEachRead(0);
                      if (c.reason != nullptr) {
                          ExpectFailureMessage(seen, dialog, "could not be loaded",
                                               Path("busy.cpf"));
                          EXPECT_NE(seen.text.find(c.reason), std::string::npos) << seen.text;
                          EXPECT_EQ(ImageOf(TheDocument()), base);
                          EXPECT_EQ(FileName(), Path("base.cpf"));
                      } else {
                          EXPECT_FALSE(seen.shown);
                          EXPECT_TRUE(ImageOf(TheDocument()) == second) << "not the new version";
                          EXPECT_EQ(FileName(), Path("busy.cpf"));
                      }
                  }),
                  1);
        WriteBytes(Path("busy.cpf"), first.data(), first.size());
    }
}

}  // namespace
}  // namespace velmark::test
