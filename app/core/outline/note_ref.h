#pragma once
#include "models/note_entry.h"

#include <memory>

namespace zn {

// A note shared with the note list that shows it: views and commands that change flags
// change the list's own entry.
using NoteRef = std::shared_ptr<NoteEntry>;

} // namespace zn
