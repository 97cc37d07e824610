// The open and save dialogs over Qt's own (non-native) file dialog, run in
// our modal loop so that timers keep ticking, and honouring the record the
// program fills: filter pairs and index, initial file and folder, the flags,
// the buffer size and the current-directory rule.
//
// Index
//   [SECTION] Reading the record
//   [SECTION] The dialog
//   [SECTION] Writing the answer
//   [SECTION] Calls
#include <unistd.h>

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "platform/qt/dialog_manager.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

DWORD g_extended_error = 0;

//-----------------------------------------------------------------------------
// [SECTION] Reading the record
//-----------------------------------------------------------------------------

struct FilterPair {
    QString description;
    QString patterns;  // as Qt takes them: blank-separated
};

// "*.*" means every file on the platform, names without a dot included.
QString QtPatterns(const QString& patterns) {
    QStringList out;
    for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        out << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return out.join(' ');
}

std::vector<FilterPair> ReadFilters(LPCSTR filter) {
    std::vector<FilterPair> pairs;
    if (!filter)
        return pairs;
    while (*filter) {
        const char* description = filter;
        const char* patterns = description + std::strlen(description) + 1;
        if (!*patterns)
            break;
        pairs.push_back({FromAnsi(description), QtPatterns(FromAnsi(patterns))});
        filter = patterns + std::strlen(patterns) + 1;
    }
    return pairs;
}

// Qt shows a filter's text without its last "(patterns)" group when told to
// hide the details, so the description shows exactly as the program wrote it.
QString QtFilter(const FilterPair& pair) {
    return pair.description + QStringLiteral(" (") + pair.patterns + QStringLiteral(")");
}

// Paths in the record are bytes as the file system holds them (UTF-8), not
// text in the ANSI code page: a folder or file in any script must open, and
// the name on disk must be the one the user chose.
QString FromPathBytes(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.size(), bytes.find('\0')));
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToPathBytes(const QString& path) {
    return path.toUtf8().toStdString();
}

// The folder of the last confirmed file dialog of this run, where a dialog
// without a usable initial folder opens.
QString& LastFolder() {
    static QString folder;
    return folder;
}

// Where the dialog opens: the folder of a path in lpstrFile, else the initial
// folder when it is one (anything else, such as a file's path, is ignored),
// else the folder of the last confirmed dialog, else the current directory.
QString StartFolder(const QString& initial_file, LPCSTR initial_dir) {
    const QFileInfo file(initial_file);
    if (!initial_file.isEmpty() && initial_file.contains('/') && file.dir().exists())
        return file.absolutePath();
    if (initial_dir && *initial_dir) {
        const QFileInfo dir(FromPathBytes(initial_dir));
        if (dir.isDir())
            return dir.absoluteFilePath();
    }
    if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir())
        return LastFolder();
    return QDir::currentPath();
}

//-----------------------------------------------------------------------------
// [SECTION] The dialog
//-----------------------------------------------------------------------------

class FileDialog : public QFileDialog {
  public:
    FileDialog(const OPENFILENAMEA& ofn, bool save) : ofn_(ofn), save_(save) {
        setOption(QFileDialog::DontUseNativeDialog);
        setOption(QFileDialog::HideNameFilterDetails);
        // The questions below are asked through our own message box.
        setOption(QFileDialog::DontConfirmOverwrite);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        setWindowTitle(ofn.lpstrTitle ? FromAnsi(ofn.lpstrTitle)
                                      : QString::fromLatin1(save ? "Save As" : "Open"));
        // Enter confirms the name as typed. Qt's completion list would take
        // the Enter for itself, and on a display it keeps the keyboard.
        if (auto* name_box = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name_box->setCompleter(nullptr);
    }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.first()).isDir() || Allowed(files.first()))
            QFileDialog::accept();
    }

    HWND handle = nullptr;

  protected:
    // While a question of its own is open over it, the dialog is disabled:
    // a close request then sends the user to the question instead.
    void closeEvent(QCloseEvent* event) override {
        if (isEnabled()) {
            QFileDialog::closeEvent(event);
            return;
        }
        event->ignore();
        BringPopupForward(handle);
    }

  private:
    // Through the wide call: the path in the text may be in any script.
    int Ask(const QString& text, UINT type) {
        return MessageBoxW(handle, reinterpret_cast<LPCWSTR>(text.utf16()),
                           reinterpret_cast<LPCWSTR>(windowTitle().utf16()), type);
    }
    bool Warn(const QString& text) {
        Ask(text, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The checks the flags ask for, with the platform's questions.
    bool Allowed(const QString& path) {
        const QFileInfo info(path);
        if ((ofn_.Flags & OFN_PATHMUSTEXIST) && !info.dir().exists())
            return Warn(path +
                        QStringLiteral("\nPath does not exist.\nCheck the path and try again."));
        if ((ofn_.Flags & OFN_FILEMUSTEXIST) && !info.exists())
            return Warn(info.fileName() +
                        QStringLiteral("\nFile not found.\nCheck the file name and try again."));
        if (save_ && (ofn_.Flags & OFN_OVERWRITEPROMPT) && info.exists()) {
            const QString question =
                info.fileName() + QStringLiteral(" already exists.\nDo you want to replace it?");
            return Ask(question, MB_YESNO | MB_ICONWARNING) == IDYES;
        }
        return true;
    }

    const OPENFILENAMEA& ofn_;
    bool save_;
};

void SetUpFilters(FileDialog& dialog, const OPENFILENAMEA& ofn,
                  const std::vector<FilterPair>& pairs) {
    if (pairs.empty())
        return;
    QStringList filters;
    for (const FilterPair& pair : pairs)
        filters << QtFilter(pair);
    dialog.setNameFilters(filters);
    const DWORD index = ofn.nFilterIndex;
    dialog.selectNameFilter(filters.at(index >= 1 && index <= pairs.size() ? index - 1 : 0));
}

// The pair the user left selected; Qt names it by its shown text.
int ChosenFilter(const QFileDialog& dialog, const std::vector<FilterPair>& pairs) {
    const QString chosen = dialog.selectedNameFilter();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].description == chosen || QtFilter(pairs[i]) == chosen)
            return static_cast<int>(i);
    }
    return -1;
}

// Registers the Qt dialog as a window, so it can own message boxes and tests
// can find it in its modal loop.
HWND AdoptDialog(FileDialog& dialog, HWND owner) {
    CreateParams p;
    p.class_name = "#32770";
    p.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    p.parent = owner;
    p.adopt = &dialog;
    const HWND hwnd = CreateWindowFromParams(p);
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    w->dialog = std::make_unique<DialogState>();
    w->dialog->from_template = false;
    dialog.handle = hwnd;
    return hwnd;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing the answer
//-----------------------------------------------------------------------------

constexpr DWORD kFnErrBufferTooSmall = 0x3003;
constexpr DWORD kCdErrStructSize = 0x0001;

QString WithDefaultExtension(const QString& path, LPCSTR default_ext) {
    if (!default_ext || !*default_ext || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + '.' + FromPathBytes(default_ext);
}

bool WriteAnswer(OPENFILENAMEA& ofn, const QString& path) {
    const std::string bytes = ToPathBytes(QDir::toNativeSeparators(path));
    if (bytes.size() + 1 > ofn.nMaxFile) {
        // The platform leaves the size it needed in the first two bytes.
        if (ofn.nMaxFile >= 2) {
            const auto needed = static_cast<WORD>(std::min<std::size_t>(bytes.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        g_extended_error = kFnErrBufferTooSmall;
        return false;
    }
    std::memcpy(ofn.lpstrFile, bytes.c_str(), bytes.size() + 1);
    const std::size_t slash = bytes.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = bytes.rfind('.');
    ofn.nFileOffset = static_cast<WORD>(name);
    ofn.nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > name ? dot + 1 : bytes.size());
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
        CopyTextOut(std::string_view(bytes).substr(name), ofn.nMaxFileTitle,
                    reinterpret_cast<LPARAM>(ofn.lpstrFileTitle));
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Calls
//-----------------------------------------------------------------------------

BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
    g_extended_error = 0;
    if (!ofn || (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A &&
                 ofn->lStructSize != sizeof(OPENFILENAMEA))) {
        g_extended_error = kCdErrStructSize;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        g_extended_error = kFnErrBufferTooSmall;
        return FALSE;
    }
    EnsureLayerStarted();
    const HWND owner = RootOf(ofn->hwndOwner);
    FileDialog dialog(*ofn, save);
    const std::vector<FilterPair> pairs = ReadFilters(ofn->lpstrFilter);
    SetUpFilters(dialog, *ofn, pairs);
    const QString initial =
        FromPathBytes(std::string_view(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)));
    dialog.setDirectory(StartFolder(initial, ofn->lpstrInitialDir));
    if (!initial.isEmpty())
        dialog.selectFile(QFileInfo(initial).fileName());
    const HWND hwnd = AdoptDialog(dialog, owner);
    if (!hwnd)
        return FALSE;

    const bool disable_owner = owner && IsWindowEnabled(owner);
    if (disable_owner)
        EnableWindow(owner, FALSE);
    bool finished = false;
    QObject::connect(&dialog, &QDialog::finished, [&finished] { finished = true; });
    dialog.open();
    RunModalLoop(hwnd, [&finished] { return finished; });
    if (disable_owner) {
        EnableWindow(owner, TRUE);
        GiveBackActivation(owner);
    }
    // The handle goes; the dialog itself is this function's.
    ReleaseWidget(hwnd);
    DestroyWindow(hwnd);

    const QStringList chosen = dialog.selectedFiles();
    if (dialog.result() != QDialog::Accepted || chosen.isEmpty())
        return FALSE;
    const QString path = WithDefaultExtension(chosen.first(), ofn->lpstrDefExt);
    if (!WriteAnswer(*ofn, path))
        return FALSE;
    if (const int filter = ChosenFilter(dialog, pairs); filter >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(filter + 1);
    LastFolder() = QFileInfo(path).absolutePath();
    // Without OFN_NOCHANGEDIR the chosen folder becomes the current directory.
    if (!(ofn->Flags & OFN_NOCHANGEDIR))
        (void)::chdir(ToPathBytes(LastFolder()).c_str());
    return TRUE;
}

}  // namespace

void ForgetLastFileDialogFolder() {
    LastFolder().clear();
}

}  // namespace velmark::win

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    return velmark::win::RunFileDialog(ofn, false);
}

BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) {
    return velmark::win::RunFileDialog(ofn, true);
}

DWORD WINAPI CommDlgExtendedError() {
    return velmark::win::g_extended_error;
}
