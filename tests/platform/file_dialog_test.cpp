// The open and save dialogs, filled and confirmed inside their modal loop
// as a user does, with the record the load and save commands fill.
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <cstring>

#include "support.h"

namespace velmark::test {
namespace {

constexpr char kOpenFilter[] = "cpf Files(*.cpf)\0*.cpf\0All Files\0*.*\0";
constexpr char kSaveFilter[] = "All Files\0*.*\0";

QLineEdit* NameBox(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>("fileNameEdit");
}

// Puts a name into the dialog's name box and presses Enter. The name is set
// rather than typed: typing opens the box's completion list, which would
// take the Enter.
void Choose(HWND modal, const char* name) {
    QFileDialog* dialog = testing::FileDialogOf(modal);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* box = NameBox(dialog);
    ASSERT_NE(box, nullptr);
    box->setText(QString::fromUtf8(name));
    QTest::keyClick(box, Qt::Key_Return);
}

class FileDialogTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(::getcwd(start_cwd_, sizeof start_cwd_));
        for (const char* name : {"a.cpf", "noext"}) {
            QFile file(folder_.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The tests below open the dialogs in the folder of their files.
        initial_dir_ = folder_.path().toStdString();
        std::memset(buffer_, 0, sizeof buffer_);
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(start_cwd_), 0);
        LayerTest::TearDown();
    }
    OPENFILENAMEA Record(const char* filter, DWORD flags) {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = buffer_;
        ofn.nMaxFile = sizeof buffer_;
        ofn.lpstrInitialDir = initial_dir_.c_str();
        ofn.Flags = flags;
        return ofn;
    }
    std::string Cwd() const {
        char cwd[1024];
        return ::getcwd(cwd, sizeof cwd) ? cwd : "";
    }
    std::string InFolder(const char* name) const { return folder_.filePath(name).toStdString(); }

    QTemporaryDir folder_;
    char start_cwd_[1024];
    std::string initial_dir_;
    char buffer_[1500];
};

//-----------------------------------------------------------------------------
// Open
//-----------------------------------------------------------------------------

struct Timed {
    HWND modal = nullptr;
    int ticks = 0;
};

Timed& TimedState() {
    static Timed state;
    return state;
}

// The owner fills the dialog after its second tick: ticks reach it while the
// dialog's loop runs.
LRESULT CALLBACK TickingOwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Timed& t = TimedState();
    if (message == WM_TIMER && IsWindow(t.modal) && ++t.ticks == 2)
        Choose(t.modal, "a.cpf");
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST_F(FileDialogTest, OpenIsFilledInsideItsLoopAndChangesDirectoryOnlyWhenAllowed) {
    const HWND owner = CreateOwner("file dialog owner", TickingOwnerProc);
    for (const bool keep_directory : {true, false}) {
        SCOPED_TRACE(keep_directory);
        ASSERT_EQ(::chdir(start_cwd_), 0);
        TimedState() = Timed{};
        QString start_folder, shown_filter;
        testing::RunInNextModalLoop([&](HWND modal) {
            QFileDialog* dialog = testing::FileDialogOf(modal);
            start_folder = dialog->directory().absolutePath();
            shown_filter = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
            TimedState().modal = modal;
        });
        SetTimer(owner, 1, 10, nullptr);
        OPENFILENAMEA ofn =
            Record(kOpenFilter, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
                                    (keep_directory ? OFN_NOCHANGEDIR : 0));
        ofn.hwndOwner = owner;
        ASSERT_TRUE(GetOpenFileNameA(&ofn));
        KillTimer(owner, 1);
        EXPECT_EQ(TimedState().ticks, 2);
        EXPECT_EQ(std::string(buffer_), InFolder("a.cpf"));
        EXPECT_STREQ(buffer_ + ofn.nFileOffset, "a.cpf");
        EXPECT_EQ(ofn.nFilterIndex, 1u);  // 0 picked the first pair
        EXPECT_EQ(start_folder, folder_.path());
        EXPECT_EQ(shown_filter, QStringLiteral("cpf Files(*.cpf)"));
        EXPECT_EQ(Cwd(), keep_directory ? std::string(start_cwd_) : folder_.path().toStdString());
    }
    DestroyWindow(owner);
}

TEST_F(FileDialogTest, EveryFilePatternMatchesNamesWithoutDot) {
    QString shown, filter;
    testing::RunInNextModalLoop([&](HWND modal) {
        QFileDialog* dialog = testing::FileDialogOf(modal);
        shown = dialog->selectedNameFilter();
        filter = dialog->nameFilters().value(1);
        Choose(modal, "noext");
    });
    OPENFILENAMEA ofn = Record(kOpenFilter, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
    ofn.nFilterIndex = 2;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(shown, QStringLiteral("All Files"));
    EXPECT_EQ(filter, QStringLiteral("All Files (*)"));
    EXPECT_EQ(std::string(buffer_), InFolder("noext"));
}

TEST_F(FileDialogTest, MissingFileIsRefusedWithTheDialogStillOpen) {
    bool still_open = false;
    testing::RunInNextModalLoop([&](HWND modal) {
        // The warning comes in a message box of its own loop; it is answered there.
        testing::RunInNextModalLoop([](HWND box) { EndDialog(box, IDOK); });
        Choose(modal, "missing.cpf");
        still_open = testing::FileDialogOf(modal)->isVisible();
        testing::FileDialogOf(modal)->reject();
    });
    OPENFILENAMEA ofn = Record(kOpenFilter, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(still_open);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, PathLongerThanTheBufferFails) {
    testing::RunInNextModalLoop([](HWND modal) { Choose(modal, "a.cpf"); });
    OPENFILENAMEA ofn = Record(kOpenFilter, OFN_NOCHANGEDIR);
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0x3003u);
    WORD needed = 0;
    std::memcpy(&needed, buffer_, sizeof needed);
    EXPECT_EQ(needed, InFolder("a.cpf").size() + 1);
}

// Where a dialog opens: an initial folder that names no folder (the
// program's own file) is ignored for the folder of the last confirmed dialog,
// else the current directory; a real initial folder and a path in the name
// box keep their meaning.
TEST_F(FileDialogTest, AnInitialFolderThatIsNoFolderIsIgnored) {
    QTemporaryDir current, installed, chosen, given, named;
    for (QTemporaryDir* dir : {&current, &installed, &chosen, &given, &named})
        ASSERT_TRUE(dir->isValid());
    QFile program(installed.filePath("velmark"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    QFile in_chosen(chosen.filePath("p.cpf"));
    ASSERT_TRUE(in_chosen.open(QIODevice::WriteOnly));
    ASSERT_EQ(::chdir(current.path().toUtf8().constData()), 0);
    const std::string module_path = installed.filePath("velmark").toStdString();
    const std::string given_dir = given.path().toStdString();
    const std::string named_file = named.filePath("x.cpf").toStdString();

    struct Case {
        const char* name;
        const std::string* initial_dir;
        const std::string* initial_name;  // null: an empty name box
        QString opens_in;
    };
    const Case cases[] = {
        {"first dialog of the run: the current directory", &module_path, nullptr, current.path()},
        {"a real folder", &given_dir, nullptr, given.path()},
        {"a path in the name box", &given_dir, &named_file, named.path()},
        {"after a confirmed dialog: its folder", &module_path, nullptr, chosen.path()},
        {"a missing initial folder", &named_file, nullptr, chosen.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool confirm = c.opens_in == current.path();
        QString opened_in;
        testing::RunInNextModalLoop([&](HWND modal) {
            opened_in = testing::FileDialogOf(modal)->directory().absolutePath();
            if (confirm)
                Choose(modal, chosen.filePath("p.cpf").toUtf8().constData());
            else
                testing::FileDialogOf(modal)->reject();
        });
        OPENFILENAMEA ofn = Record(kOpenFilter, OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                                                    OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
        ofn.lpstrInitialDir = c.initial_dir->c_str();
        std::strcpy(buffer_, c.initial_name ? c.initial_name->c_str() : "");
        EXPECT_EQ(GetOpenFileNameA(&ofn) != 0, confirm);
        EXPECT_EQ(opened_in, c.opens_in);
        EXPECT_EQ(Cwd(), current.path().toStdString());
    }
}

// Paths cross the dialogs as the file system holds them (UTF-8), whatever
// the code page of the program's text.
TEST_F(FileDialogTest, FoldersAndNamesInAnyScriptAreChosenAsTheyAre) {
    for (const char* name : {"M\xC3\xBAsica", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0",
                             "\xE3\x83\x91\xE3\x82\xBF\xE3\x83\xBC\xE3\x83\xB3"}) {
        SCOPED_TRACE(name);
        const std::string sub = InFolder(name);
        ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(sub.c_str())));
        const std::string file = sub + "/caf\xC3\xA9.cpf";
        QFile existing(QString::fromUtf8(file.c_str()));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();

        testing::RunInNextModalLoop([&](HWND modal) { Choose(modal, file.c_str()); });
        OPENFILENAMEA open = Record(kOpenFilter, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
        ASSERT_TRUE(GetOpenFileNameA(&open));
        EXPECT_EQ(std::string(buffer_), file);

        // The name box starts on that path, and a new name is given back as typed.
        QString started_in;
        const std::string saved = sub + "/\xD0\xB8\xD0\xBC\xD1\x8F.cpf";
        testing::RunInNextModalLoop([&](HWND modal) {
            started_in = testing::FileDialogOf(modal)->directory().absolutePath();
            Choose(modal, saved.c_str());
        });
        OPENFILENAMEA save = Record(kSaveFilter, OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
        ASSERT_TRUE(GetSaveFileNameA(&save));
        EXPECT_EQ(started_in, QString::fromUtf8(sub.c_str()));
        EXPECT_EQ(std::string(buffer_), saved);
        EXPECT_STREQ(buffer_ + save.nFileOffset, "\xD0\xB8\xD0\xBC\xD1\x8F.cpf");
    }
}

//-----------------------------------------------------------------------------
// Save
//-----------------------------------------------------------------------------

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst) {
    std::string question;
    bool open_after_no = false;
    testing::RunInNextModalLoop([&](HWND modal) {
        testing::RunInNextModalLoop([&](HWND box) {
            question = WindowText(testing::HandleOf(testing::WidgetOf(box)->findChild<QLabel*>()));
            QTest::mouseClick(testing::WidgetOf(GetDlgItem(box, IDNO)), Qt::LeftButton);
        });
        Choose(modal, "a.cpf");
        open_after_no = testing::FileDialogOf(modal)->isVisible();
        testing::RunInNextModalLoop([](HWND box) { EndDialog(box, IDYES); });
        Choose(modal, "a.cpf");
    });
    OPENFILENAMEA ofn = Record(kSaveFilter, OFN_OVERWRITEPROMPT);
    std::strcpy(buffer_, InFolder("a.cpf").c_str());  // the last file's full path
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(question, "a.cpf already exists.\nDo you want to replace it?");
    EXPECT_TRUE(open_after_no);
    EXPECT_EQ(std::string(buffer_), InFolder("a.cpf"));
    EXPECT_EQ(Cwd(), folder_.path().toStdString());  // no OFN_NOCHANGEDIR
}

// Qt reads a name box holding a double quote as a list of quoted names: a
// full path through a folder named with quotes saved a file named after the
// quoted part in the dialog's folder, and with one quote Enter did nothing.
// The name box's text is the one path it shows, typed or full.
TEST_F(FileDialogTest, ANameWithQuotesIsThePathAsTyped) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("say \"hi\"")));
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("5\" screen")));
    {
        QFile existing(folder_.filePath(QStringLiteral("say \"hi\"/old.cpf")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    struct Case {
        std::string typed;     // as the user types it
        std::string expected;  // the path the dialog gives back
        bool asks;             // the replace question comes first
    };
    const Case cases[] = {
        {InFolder("say \"hi\"/old.cpf"), InFolder("say \"hi\"/old.cpf"), true},
        {InFolder("5\" screen/new.cpf"), InFolder("5\" screen/new.cpf"), false},
        {"12\" stick.cpf", InFolder("12\" stick.cpf"), false},
        {"say \"hi\"/old.cpf", InFolder("say \"hi\"/old.cpf"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bool asked = false;
        testing::RunInNextModalLoop([&](HWND modal) {
            if (c.asks)
                testing::RunInNextModalLoop([&](HWND box) {
                    asked = true;
                    EndDialog(box, IDYES);
                });
            Choose(modal, c.typed.c_str());
        });
        OPENFILENAMEA ofn = Record(kSaveFilter, OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
        std::memset(buffer_, 0, sizeof buffer_);
        ASSERT_TRUE(GetSaveFileNameA(&ofn));
        EXPECT_EQ(std::string(buffer_), c.expected);
        EXPECT_EQ(asked, c.asks);
    }
    EXPECT_FALSE(QFile::exists(folder_.filePath(QStringLiteral("hi"))));
}

// In the detail view a pattern file's size, type and date show whole.
TEST_F(FileDialogTest, TheDetailColumnsAreNotCut) {
    {
        QFile file(folder_.filePath(QStringLiteral("full.cpf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(193388));
    }
    std::vector<std::pair<int, int>> widths;  // shown, needed
    testing::RunInNextModalLoop([&](HWND modal) {
        QFileDialog* dialog = testing::FileDialogOf(modal);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->resize(520, 360);  // as on a small screen
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(details, nullptr);
        // The folder is listed by a thread of the model's: wait for the file.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QAbstractItemModel* model = details->model();
            for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
                if (model->index(row, 0, details->rootIndex()).data().toString() == "full.cpf")
                    return true;
            }
            return false;
        }));
        QTest::qWait(50);
        const QAbstractItemModel* model = details->model();
        QStyleOptionViewItem option;
        option.initFrom(details);
        for (int column = 1; column <= 3; ++column) {
            int needed = 0;
            for (int row = 0; row < model->rowCount(details->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, column, details->rootIndex());
                needed = std::max(needed, details->itemDelegate()->sizeHint(option, index).width());
            }
            widths.emplace_back(details->header()->sectionSize(column), needed);
        }
        dialog->reject();
    });
    OPENFILENAMEA ofn = Record(kOpenFilter, 0);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    ASSERT_EQ(widths.size(), 3u);
    for (const auto& [shown, needed] : widths) {
        EXPECT_GT(needed, 0);
        EXPECT_GE(shown, needed);
    }
}

TEST_F(FileDialogTest, SaveAddsAnExtensionOnlyWhenAskedTo) {
    struct Case {
        const char* default_ext;
        const char* saved;
    };
    for (const Case c : {Case{nullptr, "newname"}, Case{"cpf", "newname.cpf"}}) {
        SCOPED_TRACE(c.saved);
        testing::RunInNextModalLoop([](HWND modal) { Choose(modal, "newname"); });
        OPENFILENAMEA ofn = Record(kSaveFilter, OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR);
        ofn.nFilterIndex = 1;
        ofn.lpstrDefExt = c.default_ext;
        ASSERT_TRUE(GetSaveFileNameA(&ofn));
        EXPECT_EQ(std::string(buffer_), InFolder(c.saved));
    }
}

// A name typed key by key and Enter confirm the dialog at once, however
// well the dialog already knows the folder.
TEST_F(FileDialogTest, TypedNameAndEnterConfirm) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        testing::RunInNextModalLoop([](HWND modal) {
            QLineEdit* box = NameBox(testing::FileDialogOf(modal));
            QTest::keyClicks(box, "a.c");
            QCoreApplication::processEvents();
            QTest::keyClicks(box, "pf");
            QTest::keyClick(box, Qt::Key_Return);
            if (testing::FileDialogOf(modal)->isVisible()) {
                ADD_FAILURE() << "Enter left the dialog open";
                testing::FileDialogOf(modal)->reject();
            }
        });
        OPENFILENAMEA ofn = Record(kOpenFilter, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR);
        EXPECT_TRUE(GetOpenFileNameA(&ofn));
        EXPECT_EQ(std::string(buffer_), InFolder("a.cpf"));
    }
}

TEST_F(FileDialogTest, CancelReturnsFalseAndLeavesTheDirectory) {
    testing::RunInNextModalLoop([](HWND modal) { testing::FileDialogOf(modal)->reject(); });
    OPENFILENAMEA ofn = Record(kSaveFilter, 0);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(Cwd(), std::string(start_cwd_));
}

}  // namespace
}  // namespace velmark::test
