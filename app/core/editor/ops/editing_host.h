#pragma once
#include "core/editor/document_position.h"

#include <QString>

#include <functional>
#include <optional>

namespace zn {

// The formatting the toolbars show for the caret or selection. headingLevel: 0 for body
// text, 1-6 for a heading, none outside a paragraph.
struct ActiveFormatting {
    bool bold = false;
    bool italics = false;
    bool underline = false;
    bool strikethrough = false;
    bool code = false;
    std::optional<int> headingLevel;
    bool operator==(const ActiveFormatting&) const = default;
};

// What the editing operations need of the editor around them (history, view, shell).
// Every callback may be left empty: no history, no rebuild, deferred work runs at once,
// no title to focus, no toast.
struct EditingHost {
    std::function<void(const QString& tag, bool force)> pushSnapshot;
    // The history is restoring a snapshot: nothing is recorded.
    std::function<bool()> isRestoring;
    // Lays the editor view out again.
    std::function<void()> rebuild;
    std::function<void(const QString& reason)> emitDraftNow;
    std::function<void(std::function<void()>)> afterNextFrame;
    // Runs after the current event has been handled everywhere.
    std::function<void(std::function<void()>)> microtask;
    std::function<bool()> isMounted;
    // Puts the caret at the end of the note title; false when there is no note header.
    std::function<bool()> focusTitleAtEnd;
    std::function<void()> requestFocus;
    std::function<void(const QString& message)> toast;
    // Alignment of the note title ("left", "center", "right", "justify").
    std::function<void(const QString& value)> setTitleAlign;
    // The selection the host controller remembered when it last ran a command.
    std::function<std::optional<DocumentSelection>()> rememberedSelection;
    std::function<void(const ActiveFormatting&)> publishFormatting;
    // The format painter was armed, locked or disarmed / was disarmed.
    std::function<void()> painterChanged;
    std::function<void()> painterDisarmed;
};

} // namespace zn
