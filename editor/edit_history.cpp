#include "editor/edit_history.h"

#include <algorithm>
#include <cstring>

namespace velmark {
namespace {

// The history looks at the whole image after every user action, most often
// to find nothing changed: a block at a time through memcmp, which compares
// many bytes at once, rather than a byte at a time.
constexpr std::size_t kBlock = 512;

// The offset of the first byte at which `a` and `b` (both `size` long)
// differ; `size` when they do not.
std::size_t FirstDifference(const std::byte* a, const std::byte* b, std::size_t size) {
    std::size_t at = 0;
    while (at + kBlock <= size && std::memcmp(a + at, b + at, kBlock) == 0) {
        at += kBlock;
    }
    while (at < size && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// One past the offset of the last byte at which `a` and `b` differ; 0 when
// they do not.
std::size_t EndOfDifference(const std::byte* a, const std::byte* b, std::size_t size) {
    std::size_t end = size;
    while (end >= kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) {
        end -= kBlock;
    }
    while (end > 0 && a[end - 1] == b[end - 1]) {
        --end;
    }
    return end;
}

}  // namespace

EditHistory::EditHistory(std::size_t byte_bound) : byte_bound_(byte_bound) {}

void EditHistory::Reset(const PatternFile& file) {
    const auto image = ImageBytes(file);
    seen_.assign(image.begin(), image.end());
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
}

bool EditHistory::Record(const PatternFile& file, EditPlace place, int series,
                         StepContext context) {
    const auto image = ImageBytes(file);
    if (seen_.size() != image.size()) {
        Reset(file);
        return false;
    }
    if (!context.empty()) {
        series = 0;
    }
    if (series != 0 && done_ == steps_.size() && done_ > 0) {
        const Step& last = steps_.back();
        if (last.series == series && last.place.pattern == place.pattern &&
            last.place.row == place.row) {
            // Taken back here and made again below, together with this change.
            std::copy(last.other.begin(), last.other.end(), seen_.begin() + last.offset);
            bytes_ -= SizeOf(last);
            steps_.pop_back();
            --done_;
        }
    }
    if (context.empty() && std::memcmp(seen_.data(), image.data(), image.size()) == 0) {
        return false;
    }
    const auto begin = FirstDifference(seen_.data(), image.data(), image.size());
    const auto end = std::max(begin, EndOfDifference(seen_.data(), image.data(), image.size()));
    Step step{static_cast<std::uint32_t>(begin),
              std::vector<std::byte, StepAllocator<std::byte>>(seen_.begin() + static_cast<std::ptrdiff_t>(begin),
                                     seen_.begin() + static_cast<std::ptrdiff_t>(end)),
              place,
              series,
              std::move(context)};
    std::copy(image.begin() + static_cast<std::ptrdiff_t>(begin),
              image.begin() + static_cast<std::ptrdiff_t>(end),
              seen_.begin() + static_cast<std::ptrdiff_t>(begin));
    step.size = Measure(step);
    DropRedoSteps();
    bytes_ += SizeOf(step);
    steps_.push_back(std::move(step));
    ++done_;
    KeepWithinBound();
    return true;
}

void EditHistory::EndSeries() {
    if (!steps_.empty()) {
        steps_.back().series = 0;
    }
}

std::optional<EditPlace> EditHistory::Undo(PatternFile& file, StepContext** context) {
    if (done_ == 0) {
        return std::nullopt;
    }
    Step& step = steps_[--done_];
    // Once undone, a step is never joined again, even when it is redone.
    step.series = 0;
    Exchange(file, step);
    if (context != nullptr) {
        *context = &step.context;
    }
    return step.place;
}

std::optional<EditPlace> EditHistory::Redo(PatternFile& file, StepContext** context) {
    if (done_ == steps_.size()) {
        return std::nullopt;
    }
    Step& step = steps_[done_++];
    Exchange(file, step);
    if (context != nullptr) {
        *context = &step.context;
    }
    return step.place;
}

std::size_t EditHistory::Measure(const Step& step) {
    return sizeof(Step) + step.other.size() +
           (step.context.empty() ? 0 : step.context.ByteCount());
}

void EditHistory::Exchange(PatternFile& file, Step& step) {
    std::swap_ranges(step.other.begin(), step.other.end(), seen_.begin() + step.offset);
    // The document takes the whole image the history now sees: a change
    // left out of it (Record not called) cannot leave a mixed image.
    ReplaceFromBytes(file, seen_.data(), seen_.size());
}

void EditHistory::DropRedoSteps() {
    while (steps_.size() > done_) {
        bytes_ -= SizeOf(steps_.back());
        steps_.pop_back();
    }
}

void EditHistory::KeepWithinBound() {
    while (bytes_ > byte_bound_ && steps_.size() > 1) {
        bytes_ -= SizeOf(steps_.front());
        steps_.pop_front();
        --done_;
    }
}

EditHistory& TheEditHistory() {
    static EditHistory history;
    return history;
}

}  // namespace velmark
