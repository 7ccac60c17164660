#pragma once
#include "widgets/rich_doc_editor/document_view.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace zn {

// The editor's own caret: a 2-wide bar whose opacity breathes (900 ms each way, eased)
// while there is a caret, and snaps back to full strength whenever the selection moves.
// Only the caret's rectangle is repainted on each step. With reduced motion the bar stays
// at full strength.
class BreathingCaretLayer : public QObject, public DocumentLayer {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 900;
    static constexpr qreal kWidth = 2;

    explicit BreathingCaretLayer(DocumentView& view, QColor color, bool reducedMotion = false);
    ~BreathingCaretLayer() override;

    void setColor(const QColor& color) { _color = color; }
    qreal opacity() const;
    bool isBreathing() const;
    // The bar's rectangle in document coordinates, none when no caret is drawn.
    std::optional<QRectF> caretRect() const;

    void paint(QPainter& painter, DocumentView& view, const QRectF& visibleRect) override;

private:
    void onSelectionChanged();
    void repaintCaret();

    QPointer<DocumentView> _view;
    QColor _color;
    bool _reducedMotion = false;
    QVariantAnimation* _animation = nullptr;
    int _listener = 0;
    QRectF _lastPainted;
};

} // namespace zn
