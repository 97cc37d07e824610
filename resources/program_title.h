#pragma once

namespace velmark {

// The program title: the host window's text and the editor dialog's caption.
inline constexpr char kProgramTitle[] = "Velmark English";

}  // namespace velmark
