#pragma once
#include "core/editor/blocks/note_header_block.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace zn {

// The note header above the body, laid out by the note's header style: the cover area
// (magazine, newspaper), the title, the subtitle and author line where the style carries
// them, dividers, the abstract (academic) and the metadata row (fold toggle, kind, tags,
// date and state badges). The fields are plain fields outside the document: the editor's
// caret hides while one of them has the keyboard, and a field's text reaches the note when
// it is committed (Enter or leaving the field) through the node's hooks. The metadata row
// and an empty cover placeholder fold away unless the row is pinned open or the pointer is
// over the header. The cover resource is resolved again and again (quickly at first, then
// every 3 s) until it arrives or 30 s have passed. UI thread only.
class NoteHeaderWidget : public QWidget {
public:
    struct Look {
        QColor ink = Qt::black;
        QColor paper = Qt::white;
        QString fontFamily;
        qreal baseFontSize = 16;
        qreal lineUnit = 0; // the body's line height: the header spans whole lines
    };

    enum class CoverState { none, loading, slow, failed, shown };

    static constexpr qint64 kCoverSlowMs = 3000;
    static constexpr qint64 kCoverGiveUpMs = 30000;
    static constexpr int kCoverConfirmMs = 2000;

    NoteHeaderWidget(std::shared_ptr<const NoteHeaderBlockNode> node, Look look, std::function<void(bool)> fieldEditing,
                     QWidget* parent = nullptr);
    ~NoteHeaderWidget() override;

    // A new node from the pane: fields the user is not typing in take its values.
    void setNode(const std::shared_ptr<const NoteHeaderBlockNode>& node);

    QLineEdit* titleField() const { return _title; }
    QLineEdit* subtitleField() const { return _subtitle; }
    QLineEdit* authorField() const { return _author; }
    QPlainTextEdit* abstractField() const { return _abstract; }
    // Which fields the style shows.
    bool showsSubtitle() const;
    bool showsAuthor() const;
    bool showsAbstract() const;
    bool showsCover() const;
    // The clickable areas of the row, in the widget's coordinates.
    // Shown tags: the first three (two in the compact row) until "+N" is clicked.
    QList<QPair<QString, QRectF>> tagChips() const;
    // The "+N" chip of the tags not shown (empty when all are shown) and their names.
    QRectF overflowChipRect() const;
    QStringList hiddenTags() const;
    QRectF addTagRect() const;
    QRectF foldToggleRect() const;
    // The texts of the metadata row as shown ("Created 2024-03-05", badges).
    QString metadataText() const;
    bool isMetadataShown() const;
    qreal topMargin() const;

    // The cover area (empty when the style has none), its state, and the buttons its hover
    // overlay offers now (label and rectangle).
    QRectF coverRect() const;
    CoverState coverState() const { return _coverState; }
    QList<QPair<QString, QRectF>> coverButtons() const;
    bool isConfirmingCoverRemove() const { return _confirmRemove; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    void commitTitle();
    void commitSubtitle();
    void commitAuthor();
    void commitAbstract();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layout {
        qreal height = 0;
        QRectF cover;
        bool coverFullWidth = false;
        QRectF title, subtitle, author, row, abstractBox, abstractField;
        bool rowCentered = false;
        bool rowCompact = false;
        struct Divider {
            QRectF rect;
            qreal opacity;
            bool rounded;
        };
        QList<Divider> dividers;
    };
    Layout computeLayout(qreal width) const;
    void layoutFields();
    void applyFonts();
    void applyFieldColors();
    void onFocusChanged();
    void setHovered(bool headerHovered, bool coverHovered);
    QFont rowFont() const;
    QFont headerFont(qreal size, int weight) const;
    qreal titleHeight() const;
    qreal topMarginFor(qreal width) const;
    qreal abstractTextHeight(qreal width) const;
    void commitField(const QString& text, const std::optional<QString>& stored, std::optional<QString>& sent,
                     const std::function<void(const std::optional<QString>&)>& hook);
    void requestBodyFocus();

    // Cover
    void startCoverLoad();
    void attemptCover(int generation, int attempt);
    void runCoverButton(const QString& label);
    void pasteCover();
    void paintCover(QPainter& p, const Layout& l) const;
    void paintRow(QPainter& p, const Layout& l) const;

    std::shared_ptr<const NoteHeaderBlockNode> _node;
    Look _look;
    std::function<void(bool)> _fieldEditing;
    QLineEdit* _title = nullptr;
    QLineEdit* _subtitle = nullptr;
    QLineEdit* _author = nullptr;
    QPlainTextEdit* _abstract = nullptr;
    bool _editing = false;
    bool _hovered = false;
    bool _coverHovered = false;
    bool _titleAutoSelected = false;
    bool _settingTexts = false; // a new node fills the fields: no edits to report
    std::optional<QString> _sentTitle;
    std::optional<QString> _sentSubtitle;
    std::optional<QString> _sentAuthor;
    std::optional<QString> _sentAbstract;
    QMetaObject::Connection _focusConnection;
    Layout _layout;

    QString _coverId; // the id the current load is for
    int _coverGeneration = 0;
    CoverState _coverState = CoverState::none;
    QImage _coverImage;
    QElapsedTimer _coverClock;
    bool _confirmRemove = false;
    bool _tagsExpanded = false; // "+N" clicked: every tag shown while the header lives
    int _confirmGeneration = 0;
};

} // namespace zn
