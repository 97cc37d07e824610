// The undo history of the document: every change as the bytes it replaced
// and the bytes it wrote, and where the user made it.
//
// The history keeps a copy of the image as it was when it last looked. A
// caller lets it look (Record) after each thing the user does; whatever
// bytes changed since then become one step, however the change was made.
// So a command needs to know nothing of the history, and a command that
// changes nothing adds no step. Undo and Redo put one step's bytes back and
// say where it was made, for the form to show it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "document/pattern_file.h"
#include "editor/step_context.h"
#include "editor/step_memory.h"

namespace velmark {

// The pattern and the row the form showed when a change was made.
struct EditPlace {
    std::int32_t pattern;
    std::int32_t row;
};

class EditHistory {
  public:
    // What the steps may hold together, their bookkeeping included. A step
    // holds the changed stretch of the image once (the side the image is
    // not on): a stored row takes about 150 bytes, a loaded file at most
    // 194 KB beside the origin it replaced (another 194 KB), so this keeps at
    // least 170 loads and hundreds of thousands of field edits. The oldest steps go first; the newest one
    // always stays.
    static constexpr std::size_t kByteBound = std::size_t{64} << 20;

    explicit EditHistory(std::size_t byte_bound = kByteBound);

    // Forgets every step; `file` is the image from which changes count.
    void Reset(const PatternFile& file);

    // Makes whatever changed in `file` since the history last looked one
    // step, made at `place`, and drops the steps that could be redone.
    // Returns false when nothing changed. A nonzero `series` joins the change
    // to the last step when that one is of the same series, at the same
    // place, and was not undone: the movements of one trackbar are one step.
    // A step with a `context` that is not empty is made even when no byte
    // changed, and is never joined.
    bool Record(const PatternFile& file, EditPlace place, int series = 0, StepContext context = {});
    // The series of the last step is complete: the next change is a step of
    // its own (a trackbar reports the end of each drag and each key press).
    void EndSeries();

    // Puts back the bytes of the last step done (Undo) or of the next one
    // undone (Redo) and returns where it was made; nothing when there is
    // none. Call Record first, so that no change is left out of the history.
    // `context`, when given, is pointed at the step's context (kept by the
    // history, valid until the next call that changes it) for the caller to
    // put back what the step changed beside the bytes.
    std::optional<EditPlace> Undo(PatternFile& file, StepContext** context = nullptr);
    std::optional<EditPlace> Redo(PatternFile& file, StepContext** context = nullptr);

    std::size_t UndoCount() const { return done_; }
    std::size_t RedoCount() const { return steps_.size() - done_; }
    std::size_t ByteCount() const { return bytes_; }

  private:
    struct Step {
        std::uint32_t offset;
        // The changed stretch as it is on the other side of the step: the
        // bytes before it while it is done, after it while it is undone.
        // Undo and redo exchange them with the image, so a step holds the
        // stretch once.
        std::vector<std::byte, StepAllocator<std::byte>> other;
        EditPlace place;
        int series;
        StepContext context;
        // What the step counts against the bound, fixed when it is made:
        // undo and redo exchange its context's contents.
        std::size_t size = 0;
    };

    static std::size_t Measure(const Step& step);
    static std::size_t SizeOf(const Step& step) { return step.size; }
    void Exchange(PatternFile& file, Step& step);
    void DropRedoSteps();
    void KeepWithinBound();

    std::size_t byte_bound_;
    std::vector<std::byte> seen_;  // the image as the history last saw it
    std::deque<Step> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
    std::size_t bytes_ = 0;
};

// The editor's one history.
EditHistory& TheEditHistory();

}  // namespace velmark
