// The open and save dialogs, filled and confirmed inside their modal loop
// as a user does, with the record the load and save commands fill.
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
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
        // The initial folder names a file, as the editor's does.
        module_path_ = folder_.filePath("velmark").toStdString();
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
        ofn.lpstrInitialDir = module_path_.c_str();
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
    std::string module_path_;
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
