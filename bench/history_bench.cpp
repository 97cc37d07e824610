// What the undo history costs: the comparison after each user action (with
// nothing changed, one row changed, the whole image changed), an undo and a
// redo of a whole-image step, and the bytes a step keeps. Not part of the
// ratio table: it has no floor of its own; the figures back the history's
// bound (editor/edit_history.h).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "editor/edit_history.h"

namespace velmark {
namespace {

void Fill(PatternFile& file, unsigned seed) {
    std::mt19937 rng(seed);
    auto* bytes = reinterpret_cast<unsigned char*>(&file);
    for (std::size_t i = 0; i < sizeof file; ++i)
        bytes[i] = static_cast<unsigned char>(rng());
}

void BM_RecordNothingChanged(benchmark::State& state) {
    auto file = std::make_unique<PatternFile>();
    Fill(*file, 1);
    EditHistory history;
    history.Reset(*file);
    for (auto _ : state)
        benchmark::DoNotOptimize(history.Record(*file, {0, 0}));
}
BENCHMARK(BM_RecordNothingChanged);

void BM_RecordOneRow(benchmark::State& state) {
    auto file = std::make_unique<PatternFile>();
    Fill(*file, 1);
    EditHistory history;
    history.Reset(*file);
    std::int16_t value = 0;
    for (auto _ : state) {
        file->patterns[50].rows[20].params[0] = ++value;
        benchmark::DoNotOptimize(history.Record(*file, {50, 20}));
    }
    state.counters["bytes_per_step"] =
        static_cast<double>(history.ByteCount()) / static_cast<double>(history.UndoCount());
    state.counters["steps_kept"] = static_cast<double>(history.UndoCount());
}
BENCHMARK(BM_RecordOneRow);

void BM_RecordWholeImage(benchmark::State& state) {
    auto a = std::make_unique<PatternFile>();
    auto b = std::make_unique<PatternFile>();
    Fill(*a, 1);
    Fill(*b, 2);
    EditHistory history;
    history.Reset(*a);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        benchmark::DoNotOptimize(history.Record(odd ? *b : *a, {0, 0}));
    }
    state.counters["bytes_per_step"] =
        static_cast<double>(history.ByteCount()) / static_cast<double>(history.UndoCount());
    state.counters["steps_kept"] = static_cast<double>(history.UndoCount());
}
BENCHMARK(BM_RecordWholeImage);

void BM_UndoRedoWholeImage(benchmark::State& state) {
    auto file = std::make_unique<PatternFile>();
    Fill(*file, 1);
    EditHistory history;
    history.Reset(*file);
    Fill(*file, 2);
    history.Record(*file, {0, 0});
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.Undo(*file));
        benchmark::DoNotOptimize(history.Redo(*file));
    }
}
BENCHMARK(BM_UndoRedoWholeImage);

}  // namespace
}  // namespace velmark

BENCHMARK_MAIN();
