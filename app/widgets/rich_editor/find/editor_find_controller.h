#pragma once
#include "core/editor/find/find_replace_engine.h"
#include "widgets/rich_doc_editor/keyboard_action.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>
#include <optional>

class QVariantAnimation;

namespace zn {

class DocumentLayer;
class FindReplacePanel;
class RichDocEditor;

// Find and replace in one rich editor: owns the engine (its options live as long as the
// editor), the floating panel over the editor's top-right corner, the highlights of the
// matches and the editor's find keys (Ctrl+F, Ctrl+H, Escape, F3, Shift+F3).
//
// At most one panel is open per process window: opening it in another editor closes the
// previous one and empties its fields. The controller is a child of its editor and follows
// each new view the editor installs. UI thread only.
class EditorFindController : public QObject {
    Q_OBJECT
public:
    // The editor's controller, made on first use.
    static EditorFindController& of(RichDocEditor& editor);
    static EditorFindController* existing(const RichDocEditor& editor);

    explicit EditorFindController(RichDocEditor& editor);
    ~EditorFindController() override;

    // Opens (or refreshes) the panel; a preset query (also "") replaces the field's text.
    void openFindPanel(bool replaceMode, std::optional<QString> presetQuery = std::nullopt);
    void dismissFindPanel(bool clearText);
    bool isPanelVisible() const { return _visible; }
    bool isReplaceMode() const { return _replaceMode; }
    // +1 / -1: the new current index, -1 without matches.
    int navigateMatch(int delta);
    // The command's way in: the selected word (inside one block) becomes the query.
    void openFromCommand(bool replaceMode);

    FindReplaceEngine& engine() { return _engine; }
    FindReplacePanel* panel() const { return _panel; }
    QPoint panelOffset() const { return _offset; }

    // The find keys while the editor itself has the focus.
    std::vector<KeyboardAction> keyboardActions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onViewInstalled();
    void ensurePanel();
    void refreshPanel();
    void placePanel();
    void applyInk();
    void runSearch(const QString& text);
    void revealMatch(const DocumentSelection& match);

    RichDocEditor& _editor;
    FindReplaceEngine _engine;
    FindReplacePanel* _panel = nullptr;
    std::shared_ptr<DocumentLayer> _highlights;
    QVariantAnimation* _scroll = nullptr;
    QPoint _offset;
    bool _visible = false;
    bool _replaceMode = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
