// Writes any byte string as an exchange file and reads it whole into the
// editor's two clipboards, the way "PasteF" does: at most the clipboard's
// size, a longer file's excess ignored, a shorter file replacing only the
// leading bytes. Guard bytes on both sides of each clipboard must survive
// every read.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/editor_state.h"
#include "fileio/whole_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// The clipboards' own types, so that a change of the editor's state changes
// what is read here too.
using RowClipboard = decltype(velmark::EditorState::CommandClipboard);
using PatternClipboard = decltype(velmark::EditorState::PatternClipboard);

constexpr std::size_t kGuardSize = 64;
constexpr std::uint8_t kFront = 0xA5;
constexpr std::uint8_t kBack = 0x5A;
constexpr std::uint8_t kPrevious = 0xC3;  // what the clipboard held before the read

template <typename Record>
struct Guarded {
    std::uint8_t front[kGuardSize];
    Record record;
    std::uint8_t back[kGuardSize];
};

bool AllAre(const std::uint8_t* bytes, std::size_t count, std::uint8_t value) {
    return std::all_of(bytes, bytes + count, [value](std::uint8_t b) { return b == value; });
}

// A private folder for the one exchange file, removed at exit.
const std::string& ExchangeFile() {
    static const std::string path = [] {
        char folder[] = "/tmp/velmark-exchange-fuzz.XXXXXX";
        Check(mkdtemp(folder) != nullptr);
        static std::string dir = folder;
        std::atexit([] {
            std::remove((dir + "/exchange.tmp").c_str());
            rmdir(dir.c_str());
        });
        return dir + "/exchange.tmp";
    }();
    return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ExchangeFile().c_str(), "wb");
    Check(f != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, f) == size);
    Check(std::fclose(f) == 0);
}

template <typename Record>
void ReadInto(const std::uint8_t* data, std::size_t size) {
    // On the heap, so that AddressSanitizer sees its ends as well.
    auto* guarded = new Guarded<Record>;
    std::memset(guarded->front, kFront, kGuardSize);
    std::memset(&guarded->record, kPrevious, sizeof(Record));
    std::memset(guarded->back, kBack, kGuardSize);

    Check(velmark::ReadWholeFile(&guarded->record, sizeof(Record), ExchangeFile().c_str()));

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&guarded->record);
    const std::size_t placed = std::min(size, sizeof(Record));
    Check(AllAre(guarded->front, kGuardSize, kFront));
    Check(AllAre(guarded->back, kGuardSize, kBack));
    Check(placed == 0 || std::memcmp(bytes, data, placed) == 0);
    Check(AllAre(bytes + placed, sizeof(Record) - placed, kPrevious));
    delete guarded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    ReadInto<RowClipboard>(data, size);
    ReadInto<PatternClipboard>(data, size);
    return 0;
}
