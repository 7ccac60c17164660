#pragma once
#include "core/outline/note_ref.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QHBoxLayout;

namespace zn {

// The one-line header of the classic editor layout: the title (read, or edited in place),
// the backlink counter, the first tags, the lock badge, the created date, the pin button
// and the "More Actions" menu. Every action is a callback of the editor pane; an absent
// one leaves its control inert or hidden. Windows 500 px wide or less show nothing.
struct EditorHeaderConfig {
    NoteRef note;
    bool editingTitle = false;
    std::function<void()> startTitleEdit;
    std::function<void(bool focusEditor)> commitTitle;
    std::function<void(const QString&)> titleChanged;
    std::function<void()> pickCreatedDate;
    std::function<void()> togglePin;
    std::function<void()> toggleLock;
    std::function<void()> print;
    std::function<void()> openReminder;
    std::function<void()> editTags;
    std::function<void(bool)> setPreview;
    bool blockEditorMode = true;
    bool previewShown = false;
    int backlinkCount = 0;
    std::function<void()> openBacklinks;
    bool hasReminder = false;
    // Display colour of a tag name (the tag styles' primary colour); grey when unset.
    std::function<quint32(const QString&)> tagColor;
};

class EditorHeader : public QWidget {
    Q_OBJECT
public:
    explicit EditorHeader(EditorHeaderConfig config, QWidget* parent = nullptr);
    ~EditorHeader() override;

    void setConfig(EditorHeaderConfig config);
    const EditorHeaderConfig& config() const { return _config; }

    QLabel* titleLabel() const { return _titleLabel; }
    QLineEdit* titleEdit() const { return _titleEdit; }
    QToolButton* backlinkCounter() const { return _backlinks; }
    QList<QToolButton*> tagChips() const { return _tagChips; }
    QToolButton* pinButton() const { return _pin; }
    QToolButton* createdButton() const { return _created; }
    QToolButton* moreButton() const { return _more; }
    // The values of the "More Actions" entries, in order ("-" for the divider).
    QStringList moreMenuValues() const;
    void runMoreAction(const QString& value);

    static constexpr int kMinWindowWidth = 501;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void openMoreMenu();

    EditorHeaderConfig _config;
    bool _hover = false;
    QWidget* _row = nullptr;
    QWidget* _right = nullptr;
    QLabel* _titleLabel = nullptr;
    QLineEdit* _titleEdit = nullptr;
    QToolButton* _backlinks = nullptr;
    QList<QToolButton*> _tagChips;
    QToolButton* _pin = nullptr;
    QToolButton* _created = nullptr;
    QToolButton* _more = nullptr;
};

} // namespace zn
