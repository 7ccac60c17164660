#pragma once
#include "core/editor/blocks/note_header_block.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace zn {

// The note header above the body: the title (large, a generated date title dimmed until
// focused), the subtitle, and a row with the creation date, the tags and the note's state
// badges. The fields are plain line fields outside the document: the editor's caret hides
// while one of them has the keyboard, and a field's text reaches the note when it is
// committed (Enter or leaving the field) through the node's hooks. Clicking a tag or
// "+ Tag" calls the tag editor's hook. UI thread only.
class NoteHeaderWidget : public QWidget {
public:
    struct Look {
        QColor ink = Qt::black;
        QColor paper = Qt::white;
        QString fontFamily;
        qreal baseFontSize = 16;
    };

    NoteHeaderWidget(std::shared_ptr<const NoteHeaderBlockNode> node, Look look, std::function<void(bool)> fieldEditing,
                     QWidget* parent = nullptr);
    ~NoteHeaderWidget() override;

    // A new node from the pane: fields the user is not typing in take its values.
    void setNode(const std::shared_ptr<const NoteHeaderBlockNode>& node);

    QLineEdit* titleField() const { return _title; }
    QLineEdit* subtitleField() const { return _subtitle; }
    // The clickable areas of the row, in the widget's coordinates.
    QList<QPair<QString, QRectF>> tagChips() const;
    QRectF addTagRect() const;
    // The texts of the metadata row as shown ("Created 2024-03-05", badges).
    QString metadataText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    void commitTitle();
    void commitSubtitle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutFields();
    void applyTitleColor();
    void onFocusChanged();
    qreal rowTop() const;
    QFont rowFont() const;

    std::shared_ptr<const NoteHeaderBlockNode> _node;
    Look _look;
    std::function<void(bool)> _fieldEditing;
    QLineEdit* _title = nullptr;
    QLineEdit* _subtitle = nullptr;
    bool _editing = false;
    std::optional<QString> _sentTitle;
    std::optional<QString> _sentSubtitle;
    QMetaObject::Connection _focusConnection;
};

} // namespace zn
