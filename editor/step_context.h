// What one step of the undo history changed beside the image's bytes.
#pragma once

#include <cstddef>
#include <optional>

#include "editor/document_status.h"
#include "editor/typed_values.h"

namespace velmark {

struct StepContext {
    // A load: the file the document belonged to on the other side of the
    // step. Undo and redo exchange it with the document's origin, so the
    // title and the next save name the file whose bytes are shown.
    std::optional<DocumentOrigin> origin;
    // Values typed and not stored that the step dropped from the form;
    // undoing the step puts them back, still unstored.
    std::optional<TypedValues> typed;

    bool empty() const { return !origin && !typed; }
    std::size_t ByteCount() const {
        return sizeof(StepContext) + (origin ? origin->ByteCount() : 0) +
               (typed ? typed->ByteCount() : 0);
    }
};

// What a command leaves for the step it is part of (a load, the origin it
// replaced); the dialog takes it when it records the step.
inline StepContext& PendingStepContext() {
    static StepContext pending;
    return pending;
}

}  // namespace velmark
