#pragma once
#include "core/editor/attribution.h"
#include "core/editor/document_position.h"

#include <functional>
#include <optional>
#include <vector>

namespace zn {

// An ordered list of callbacks; add() returns a handle for remove(). notify() calls them
// in registration order; a callback may add or remove callbacks (removed ones are not
// called any more, added ones wait for the next notify()). UI thread only.
class ListenerList {
public:
    using Id = int;
    Id add(std::function<void()> callback);
    void remove(Id id);
    bool contains(Id id) const;
    int size() const { return int(_items.size()); }
    void notify() const;

private:
    std::vector<std::pair<Id, std::function<void()>>> _items;
    Id _next = 1;
};

// A value with change listeners whose notifications can be paused. While paused, setValue()
// stores the value (value() answers it at once) and resume() tells the listeners once when
// the value then differs from the one they were last told about. Pauses nest.
template <typename T>
class PausableValueNotifier {
public:
    explicit PausableValueNotifier(T initial = T{}) : _value(initial), _notified(initial) {}

    const T& value() const { return _value; }
    void setValue(const T& value)
    {
        if (value == _value)
            return; // an equal assignment tells nobody
        _value = value;
        if (_pauseDepth == 0) {
            _notified = _value;
            _listeners.notify();
        }
    }
    // Tells the listeners without a change of value (a node they show was replaced).
    void notifyListeners()
    {
        if (_pauseDepth == 0)
            _listeners.notify();
        else
            _forced = true;
    }
    void pauseNotifications() { ++_pauseDepth; }
    void resumeNotifications()
    {
        if (_pauseDepth == 0 || --_pauseDepth > 0)
            return;
        const bool changed = !(_value == _notified);
        if (changed || _forced) {
            _notified = _value;
            _forced = false;
            _listeners.notify();
        }
    }
    bool isPaused() const { return _pauseDepth > 0; }

    ListenerList::Id addListener(std::function<void()> callback) { return _listeners.add(std::move(callback)); }
    void removeListener(ListenerList::Id id) { _listeners.remove(id); }
    bool hasListener(ListenerList::Id id) const { return _listeners.contains(id); }

private:
    T _value;
    T _notified;
    int _pauseDepth = 0;
    bool _forced = false;
    ListenerList _listeners;
};

// Why the selection changed; listeners (the view's scroll-to-caret, the caret guards)
// read it.
enum class SelectionReason { userInteraction, contentChange };

// The styles the next typed text gets (bold after pressing Ctrl+B at a caret).
class ComposerPreferences {
public:
    const AttributionSet& currentAttributions() const { return _attributions; }
    void addStyle(const AttributionPtr& a) { _attributions.insert(a); }
    void removeStyle(const AttributionPtr& a) { _attributions.remove(a); }
    void toggleStyle(const AttributionPtr& a)
    {
        if (!_attributions.remove(a))
            _attributions.insert(a);
    }
    void clearStyles() { _attributions.clear(); }

private:
    AttributionSet _attributions;
};

// Holds what the user is working on, beside the document: the selection (or none), the
// input method's composing region and the typing styles. It never touches the document.
//
// Selection listeners are called in registration order after each change of the selection
// (an equal assignment calls nobody). The Editor pauses them during a transaction and
// resumes them once the document listeners were told, so a listener always sees the
// document and the selection of one moment. pauseSelectionNotifications() /
// resumeSelectionNotifications() are open to other callers too (nested); while paused,
// selection() already answers the newest value.
//
// Owned by whoever builds the editing session (usually next to the document and the
// Editor); not thread-safe (UI thread only).
class DocumentComposer {
public:
    DocumentComposer() = default;
    explicit DocumentComposer(std::optional<DocumentSelection> initial) : _selection(initial) {}

    const std::optional<DocumentSelection>& selection() const { return _selection.value(); }
    SelectionReason latestSelectionChangeReason() const { return _reason; }
    void setSelectionWithReason(const std::optional<DocumentSelection>& selection,
                                SelectionReason reason = SelectionReason::userInteraction);
    void clearSelection() { setSelectionWithReason(std::nullopt); }

    const std::optional<DocumentRange>& composingRegion() const { return _composingRegion; }
    void setComposingRegion(const std::optional<DocumentRange>& region) { _composingRegion = region; }

    ComposerPreferences& preferences() { return _preferences; }
    const ComposerPreferences& preferences() const { return _preferences; }

    ListenerList::Id addSelectionListener(std::function<void()> listener)
    {
        return _selection.addListener(std::move(listener));
    }
    void removeSelectionListener(ListenerList::Id id) { _selection.removeListener(id); }
    bool hasSelectionListener(ListenerList::Id id) const { return _selection.hasListener(id); }
    // Tells the selection listeners although the selection is unchanged.
    void notifySelectionListeners() { _selection.notifyListeners(); }
    void pauseSelectionNotifications() { _selection.pauseNotifications(); }
    void resumeSelectionNotifications() { _selection.resumeNotifications(); }
    bool selectionNotificationsPaused() const { return _selection.isPaused(); }

private:
    PausableValueNotifier<std::optional<DocumentSelection>> _selection;
    SelectionReason _reason = SelectionReason::userInteraction;
    std::optional<DocumentRange> _composingRegion;
    ComposerPreferences _preferences;
};

} // namespace zn
