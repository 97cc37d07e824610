// Loading and saving the pattern file, and the document operations behind
// the editing commands, each beside the least the machine can do for the
// same bytes: plain POSIX calls for the files (the one place above the
// platform layer that calls them, because they are the yardstick), a
// memmove of the same rows for the document.
//
// Index
//   [SECTION] Files
//   [SECTION] Document operations
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_document.h"
#include "editor/document_ops.h"
#include "editor/editor_state.h"
#include "editor/load_save.h"

namespace velmark::bench {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Files
//-----------------------------------------------------------------------------

// A folder of its own in the current directory, so the files live on the
// disk the program's files would, not in a memory file system.
class BenchFolder {
  public:
    BenchFolder() {
        char pattern[] = "file_bench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = std::filesystem::absolute(pattern).string();
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

// The pattern file every read benchmark reads, written once and then in the
// page cache.
const std::string& CachedPatternFile() {
    static const std::string path = [] {
        std::string p = Folder().File("read.cpf");
        FillBenchDocument(TheDocument());
        if (!WritePatternFile(p.c_str()).ok) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

void RawRead(const char* path, unsigned char* buffer) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, buffer, kPatternFileSize) != static_cast<ssize_t>(kPatternFileSize)) {
        std::perror(path);
        std::exit(1);
    }
    ::close(fd);
}

void RawWrite(const std::string& path, const void* data, bool sync_folder) {
    const std::string temporary = path + ".raw";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data, kPatternFileSize) != static_cast<ssize_t>(kPatternFileSize) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    if (sync_folder) {
        const int folder = ::open(std::filesystem::path(path).parent_path().c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(folder);
        ::close(folder);
    }
}

void BM_ReadPatternFile(benchmark::State& state) {
    const std::string& path = CachedPatternFile();
    for (auto _ : state) {
        if (!ReadPatternFile(path.c_str()).ok) {
            state.SkipWithError("ReadPatternFile failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPatternFileSize));
}
BENCHMARK(BM_ReadPatternFile);

// open, read, close into a buffer that is already there.
void BM_RawRead(benchmark::State& state) {
    const std::string& path = CachedPatternFile();
    std::vector<unsigned char> buffer(kPatternFileSize);
    for (auto _ : state) {
        RawRead(path.c_str(), buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPatternFileSize));
}
BENCHMARK(BM_RawRead);

void BM_WritePatternFile(benchmark::State& state) {
    const std::string path = Folder().File("save.cpf");
    FillBenchDocument(TheDocument());
    for (auto _ : state) {
        if (!WritePatternFile(path.c_str()).ok) {
            state.SkipWithError("WritePatternFile failed");
            break;
        }
    }
}
BENCHMARK(BM_WritePatternFile)->Unit(benchmark::kMicrosecond);

// A new file, written, flushed, closed and renamed over the old one.
void BM_RawWrite(benchmark::State& state) {
    const std::string path = Folder().File("raw.cpf");
    FillBenchDocument(TheDocument());
    for (auto _ : state) {
        RawWrite(path, &TheDocument(), false);
    }
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMicrosecond);

// The same, and the folder flushed too, so that the rename itself is on disk.
void BM_RawWriteFolderSynced(benchmark::State& state) {
    const std::string path = Folder().File("raw_synced.cpf");
    FillBenchDocument(TheDocument());
    for (auto _ : state) {
        RawWrite(path, &TheDocument(), true);
    }
}
BENCHMARK(BM_RawWriteFolderSynced)->Unit(benchmark::kMicrosecond);

//-----------------------------------------------------------------------------
// [SECTION] Document operations
//-----------------------------------------------------------------------------

// Each runs on the bench document at pattern 3, row 0 (the most rows move).
struct DocumentFixture {
    PatternFile& file = TheDocument();
    EditorState& editor = TheEditorState();
    DocumentFixture() {
        FillBenchDocument(file);
        editor = EditorState{};
        editor.current_pattern = 3;
        editor.CommandClipboard = BenchRow(11);
        editor.PatternClipboard = file.patterns[7];
    }
};

template <void (*Operation)(PatternFile&, const EditorState&)>
void BM_ChangeDocument(benchmark::State& state) {
    DocumentFixture fixture;
    for (auto _ : state) {
        Operation(fixture.file, fixture.editor);
        benchmark::ClobberMemory();
    }
}

template <void (*Operation)(const PatternFile&, EditorState&)>
void BM_CopyFromDocument(benchmark::State& state) {
    DocumentFixture fixture;
    for (auto _ : state) {
        Operation(fixture.file, fixture.editor);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_ChangeDocument<InsertClipboardRow>)->Name("BM_InsertClipboardRow");
BENCHMARK(BM_ChangeDocument<DeleteCurrentRow>)->Name("BM_DeleteCurrentRow");
BENCHMARK(BM_ChangeDocument<PasteClipboardRow>)->Name("BM_PasteClipboardRow");
BENCHMARK(BM_ChangeDocument<InsertClipboardPattern>)->Name("BM_InsertClipboardPattern");
BENCHMARK(BM_ChangeDocument<PasteClipboardPattern>)->Name("BM_PasteClipboardPattern");
BENCHMARK(BM_CopyFromDocument<CopyRowToClipboard>)->Name("BM_CopyRowToClipboard");
BENCHMARK(BM_CopyFromDocument<CopyPatternToClipboard>)->Name("BM_CopyPatternToClipboard");

// The floors of the two inserts: the same bytes moved with memmove.
void BM_MemmoveRows(benchmark::State& state) {
    DocumentFixture fixture;
    Pattern& pattern = fixture.file.patterns[3];
    for (auto _ : state) {
        std::memmove(&pattern.rows[1], &pattern.rows[0], sizeof(CommandRecord) * (kRowCount - 1));
        pattern.rows[0] = fixture.editor.CommandClipboard;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemmoveRows);

void BM_MemmovePatterns(benchmark::State& state) {
    DocumentFixture fixture;
    PatternFile& file = fixture.file;
    const int from = fixture.editor.current_pattern;
    const int moved = kPatternCount - 1 - from;
    for (auto _ : state) {
        std::memmove(&file.patterns[from + 1], &file.patterns[from], sizeof(Pattern) * moved);
        std::memmove(&file.names[from + 1], &file.names[from], sizeof(PatternName) * moved);
        file.patterns[from] = fixture.editor.PatternClipboard;
        file.names[from].text[0] = '\0';
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemmovePatterns);

}  // namespace
}  // namespace velmark::bench

BENCHMARK_MAIN();
