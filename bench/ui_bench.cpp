// The editor's interaction paths through the real editor dialog and the
// platform layer, each beside the same work done directly on Qt widgets
// (direct_dialog.h) in the same process, with and without the repaint that
// follows. Run it offscreen and in an X server (QT_QPA_PLATFORM).
//
// The benchmarks run inside the editor dialog's modal loop, as the editor's
// own code does; the direct dialog stands beside it on the screen, so that
// neither covers the other.
//
// Index
//   [SECTION] Painting
//   [SECTION] The two dialogs
//   [SECTION] Interactions
//   [SECTION] Loading a file
//   [SECTION] Opening the dialog
//   [SECTION] Entry
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_document.h"
#include "bench/direct_dialog.h"
#include "dialog_utils/dialog_utils.h"
#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "editor/load_save.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::bench {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Painting
//-----------------------------------------------------------------------------

// Counts the paint events of every widget, and notes when a top-level
// window has been painted.
class PaintWatch : public QObject {
  public:
    long long paints = 0;
    bool window_painted = false;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
                window_painted = true;
        }
        return false;
    }
};

PaintWatch g_paints;

// Waits until the X server has carried out every request sent so far (a
// round trip), so that each step pays for the drawing it asked for rather
// than leaving it to run beside the steps that follow. Nothing offscreen.
void WaitForDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Qt paints what changed when the update request it posted is delivered;
// delivering the posted events paints and flushes to the window system.
void Repaint(bool paint) {
    if (paint) {
        QCoreApplication::sendPostedEvents();
        WaitForDisplay();
    }
}

// Waits for Qt's events until a top-level window has been painted since
// the flag was cleared, and for the display to have drawn it.
void WaitForWindowPaint() {
    const QDeadlineTimer guard(10000);
    while (!g_paints.window_painted && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    WaitForDisplay();
}

void ReportPaints(benchmark::State& state, long long before) {
    state.counters["paints"] = benchmark::Counter(static_cast<double>(g_paints.paints - before),
                                                  benchmark::Counter::kAvgIterations);
    Repaint(true);
}

//-----------------------------------------------------------------------------
// [SECTION] The two dialogs
//-----------------------------------------------------------------------------

HWND g_editor = nullptr;  // the real editor dialog, in its modal loop
PatternFile g_direct_file;
EditorState g_direct_state;
DirectEditor* g_direct = nullptr;

HWND Owner() {
    static const HWND owner = [] {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "velmark bench owner";
        RegisterClassA(&window_class);
        return CreateWindowExA(0, window_class.lpszClassName, "owner", WS_POPUP | WS_VISIBLE, 0, 0,
                               1, 1, nullptr, nullptr, window_class.hInstance, nullptr);
    }();
    return owner;
}

// Both dialogs show the bench document at pattern 0, row 0, painted.
void LoadEditor() {
    FillBenchDocument(TheDocument());
    TheEditorState().current_pattern = 0;
    FillPatternList(g_editor);
    FillCommandList(g_editor);
    ShowConditionsInForm(g_editor);
    ShowGuardInForm(g_editor);
    Repaint(true);
}

void LoadDirect() {
    FillBenchDocument(g_direct_file);
    g_direct_state.current_pattern = 0;
    g_direct->ShowDocument();
    Repaint(true);
}

bool Paints(const benchmark::State& state) {
    return state.range(0) != 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Interactions
//-----------------------------------------------------------------------------

// A click on the next pattern: the list's new selection, then its
// notification to the dialog procedure.
void BM_SelectPattern_Layer(benchmark::State& state) {
    LoadEditor();
    const HWND list = GetDlgItem(g_editor, ids::kPatternList);
    const long long before = g_paints.paints;
    int pattern = 0;
    for (auto _ : state) {
        pattern = (pattern + 1) % kPatternCount;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(pattern), 0);
        SendMessageA(g_editor, WM_COMMAND, MAKEWPARAM(ids::kPatternList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

void BM_SelectPattern_Direct(benchmark::State& state) {
    LoadDirect();
    const long long before = g_paints.paints;
    int pattern = 0;
    for (auto _ : state) {
        pattern = (pattern + 1) % kPatternCount;
        g_direct->SelectPattern(pattern);
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

// "Ins" at row 0 with a clipboard row that differs from the one inserted
// before, so every label of the list changes each time.
// A click on INSERT through the layer, a function of its own so that a
// profiler can count one alone.
[[gnu::noinline]] void ClickInsert(HWND button) {
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(ids::kCommandInsert, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

void BM_InsertRow_Layer(benchmark::State& state) {
    LoadEditor();
    const HWND button = GetDlgItem(g_editor, ids::kCommandInsert);
    const long long before = g_paints.paints;
    int seed = 0;
    for (auto _ : state) {
        TheEditorState().CommandClipboard = BenchRow(++seed);
        ClickInsert(button);
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

void BM_InsertRow_Direct(benchmark::State& state) {
    LoadDirect();
    const long long before = g_paints.paints;
    int seed = 0;
    for (auto _ : state) {
        g_direct_state.CommandClipboard = BenchRow(++seed);
        g_direct->InsertRow();
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

// A drag of the frequency trackbar by one step: its new position, then its
// scroll notification to the dialog procedure. The layer's step is a
// function of its own so that a profiler can count one step alone.
[[gnu::noinline]] void MoveTrackbarStep(HWND bar, int position) {
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    SendMessageA(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, position),
                 reinterpret_cast<LPARAM>(bar));
}

void BM_MoveTrackbar_Layer(benchmark::State& state) {
    LoadEditor();
    const HWND bar = GetDlgItem(g_editor, ids::kFrequencyTrackbar);
    const long long before = g_paints.paints;
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 101;
        MoveTrackbarStep(bar, position);
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

void BM_MoveTrackbar_Direct(benchmark::State& state) {
    LoadDirect();
    const long long before = g_paints.paints;
    int position = 0;
    for (auto _ : state) {
        position = (position + 1) % 101;
        g_direct->MoveTrackbar(ids::kFrequencyTrackbar, position);
        Repaint(Paints(state));
    }
    ReportPaints(state, before);
}

//-----------------------------------------------------------------------------
// [SECTION] Loading a file
//-----------------------------------------------------------------------------

// Two pattern files of the bench document, the second with its patterns
// turned by one, so that every load changes every label on both lists.
class LoadFiles {
  public:
    LoadFiles() {
        const std::string pattern =
            (std::filesystem::temp_directory_path() / "ui_bench.XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder_ = name.data();
        PatternFile& file = TheDocument();
        for (int i = 0; i < 2; ++i) {
            FillBenchDocument(file);
            std::rotate(std::begin(file.patterns), std::begin(file.patterns) + i,
                        std::end(file.patterns));
            std::rotate(std::begin(file.names), std::begin(file.names) + i, std::end(file.names));
            paths_[i] = folder_ + (i == 0 ? "/a.cpf" : "/b.cpf");
            if (!WritePatternFile(paths_[i].c_str()).ok) {
                std::fprintf(stderr, "cannot write %s\n", paths_[i].c_str());
                std::exit(1);
            }
        }
    }
    ~LoadFiles() { std::filesystem::remove_all(folder_); }
    const char* Path(long long i) const { return paths_[i % 2].c_str(); }

  private:
    std::string folder_;
    std::string paths_[2];
};

const LoadFiles& Files() {
    static const LoadFiles files;
    return files;
}

// What LOAD does once the file dialog is confirmed: the file read into the
// document, the pattern list refilled, the command list, the conditions,
// the guard, and the repaint of all that changed. The editor's load comes
// to its dialog as one thing the user did, as a click would (the file named
// at start takes that way without the file dialog), so the history's step
// and the title are in it too.
void BM_LoadFile_Layer(benchmark::State& state) {
    const LoadFiles& files = Files();
    LoadEditor();
    const long long before = g_paints.paints;
    long long loads = 0;
    for (auto _ : state) {
        OpenAtStart({files.Path(++loads)});
        SendMessageA(g_editor, kOpenStartFiles, 0, 0);
        Repaint(true);
    }
    ReportPaints(state, before);
}

void BM_LoadFile_Direct(benchmark::State& state) {
    const LoadFiles& files = Files();
    LoadDirect();
    const long long before = g_paints.paints;
    long long loads = 0;
    for (auto _ : state) {
        if (!g_direct->LoadFile(files.Path(++loads))) {
            state.SkipWithError("the direct dialog could not load");
            break;
        }
        Repaint(true);
    }
    ReportPaints(state, before);
}

BENCHMARK(BM_LoadFile_Layer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFile_Direct)->Unit(benchmark::kMicrosecond);

//-----------------------------------------------------------------------------
// [SECTION] Opening the dialog
//-----------------------------------------------------------------------------

// The editor dialog made from its template, initialised, shown, painted
// once and destroyed, inside the running program; one opening is a function
// of its own so that a profiler can count it alone.
[[gnu::noinline]] void OpenDialogOnce() {
    g_paints.window_painted = false;
    testing::RunInNextModalLoop([](HWND dialog) {
        WaitForWindowPaint();
        EndDialog(dialog, 0);
    });
    RunModalDialog(Owner(), ids::kEditorDialog, EditorDialogProc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

[[gnu::noinline]] void OpenDirectOnce(PatternFile& file, EditorState& editor) {
    file = PatternFile{};
    editor = EditorState{};
    g_paints.window_painted = false;
    DirectEditor dialog(file, editor);
    dialog.InitForm();
    dialog.dialog().show();
    WaitForWindowPaint();
}

// Every benchmark reports its paints: the results of interleaved
// repetitions must all carry the same counters.
void BM_OpenDialog_Layer(benchmark::State& state) {
    const long long before = g_paints.paints;
    for (auto _ : state)
        OpenDialogOnce();
    ReportPaints(state, before);
}

void BM_OpenDialog_Direct(benchmark::State& state) {
    static PatternFile file;
    static EditorState editor;
    const long long before = g_paints.paints;
    for (auto _ : state)
        OpenDirectOnce(file, editor);
    ReportPaints(state, before);
}

#define VELMARK_PAIR(name)                                                                    \
    BENCHMARK(name##_Layer)->ArgName("paint")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond); \
    BENCHMARK(name##_Direct)->ArgName("paint")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)
VELMARK_PAIR(BM_SelectPattern);
VELMARK_PAIR(BM_InsertRow);
VELMARK_PAIR(BM_MoveTrackbar);
#undef VELMARK_PAIR
BENCHMARK(BM_OpenDialog_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDialog_Direct)->Unit(benchmark::kMillisecond);

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Entry
//-----------------------------------------------------------------------------

int Main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    app.installEventFilter(&g_paints);

    DirectEditor direct(g_direct_file, g_direct_state);
    g_direct = &direct;
    // The two dialogs side by side, neither covering any of the other: in
    // Xvfb the server draws only what shows.
    direct.InitForm();
    direct.dialog().move(1000, 0);
    direct.dialog().show();

    testing::RunInNextModalLoop([](HWND dialog) {
        g_editor = dialog;
        RECT placed;
        GetWindowRect(dialog, &placed);
        MoveWindow(dialog, 0, 0, placed.right - placed.left, placed.bottom - placed.top, TRUE);
        benchmark::RunSpecifiedBenchmarks();
        EndDialog(dialog, 0);
    });
    const int result = RunModalDialog(Owner(), ids::kEditorDialog, EditorDialogProc);
    benchmark::Shutdown();
    return result == 0 ? 0 : 1;
}

}  // namespace velmark::bench

int main(int argc, char** argv) {
    return velmark::bench::Main(argc, argv);
}
