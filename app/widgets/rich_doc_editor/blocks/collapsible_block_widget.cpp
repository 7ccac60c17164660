#include "widgets/rich_doc_editor/blocks/collapsible_block_widget.h"

#include "core/editor/blocks/collapsible_block_requests.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "l10n/s.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/blocks/collapsible_field_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

namespace zn {

namespace {

constexpr int kFoldMargin = 6;
constexpr int kFoldBar = 4;
constexpr int kFoldChevron = 32;
constexpr int kFoldRadius = 8;
constexpr int kFoldBodyLeft = 30;

QColor foldAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

// The chevron: points right while folded, down while open.
class FoldChevron : public QToolButton {
public:
    FoldChevron(QWidget* parent, const CollapsibleBlockWidget* block) : QToolButton(parent), _block(block)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAutoRaise(true);
    }
    QColor ink;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal opacity = hasFocus() ? 0.8 : underMouse() ? 0.5 : 0.35;
        p.setPen(QPen(foldAlpha(ink, opacity), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        if (!_block->isExpandedLocal())
            p.rotate(-90);
        p.drawPolyline(QPolygonF{QPointF(-5, -2.5), QPointF(0, 2.5), QPointF(5, -2.5)});
        if (hasFocus()) {
            p.resetTransform();
            p.setPen(QPen(foldAlpha(ink, 0.35), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 6, 6);
        }
    }

private:
    const CollapsibleBlockWidget* _block;
};

} // namespace

CollapsibleBlockWidget::CollapsibleBlockWidget(Editor& editor, NodePtr node, Look look,
                                               std::function<void(bool)> suppressEditorCaret, QWidget* parent)
    : QWidget(parent), _editor(editor), _nodeId(node->id()), _look(std::move(look)),
      _suppressCaret(std::move(suppressEditorCaret))
{
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_Hover);
    auto* chevron = new FoldChevron(this, this);
    chevron->ink = _look.ink;
    _chevron = chevron;
    _chevron->setAccessibleName(S::tr(QStringLiteral("Fold or unfold"), QStringLiteral("折叠或展开")));
    connect(_chevron, &QToolButton::clicked, this, &CollapsibleBlockWidget::toggle);

    QPalette pal = palette();
    pal.setColor(QPalette::Text, _look.ink);
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, foldAlpha(_look.ink, 0.35));
    QFont titleFont = _look.font;
    titleFont.setWeight(QFont::DemiBold);
    _title = new QLineEdit(this);
    _title->setFrame(false);
    _title->setFont(titleFont);
    _title->setPalette(pal);
    _title->setTextMargins(10, 8, 10, 8);
    _title->setPlaceholderText(S::tr(QStringLiteral("Click to edit title"), QStringLiteral("点击编辑标题")));
    _body = new QTextEdit(this);
    _body->setAcceptRichText(false);
    _body->setFrameShape(QFrame::NoFrame);
    _body->setFont(_look.font);
    _body->setPalette(pal);
    _body->viewport()->setAutoFillBackground(false);
    _body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->document()->setDocumentMargin(10);
    _body->setPlaceholderText(S::tr(QStringLiteral("Enter content here..."), QStringLiteral("在此处输入内容...")));
    _body->setTabChangesFocus(true);
    _title->installEventFilter(this);
    _body->installEventFilter(this);
    _body->viewport()->installEventFilter(this);

    _commitTimer.setSingleShot(true);
    _commitTimer.setInterval(kCommitDelayMs);
    connect(&_commitTimer, &QTimer::timeout, this, &CollapsibleBlockWidget::onCommitTimer);
    connect(_title, &QLineEdit::textEdited, this, [this](const QString& text) { stage(text, std::nullopt); });
    connect(_body, &QTextEdit::textChanged, this, [this] {
        if (_settingTexts)
            return;
        stage(std::nullopt, _body->toPlainText());
        updateGeometry();
    });
    connect(_title, &QLineEdit::returnPressed, this, [this] {
        if (!_expanded)
            toggle();
        _body->setFocus(Qt::TabFocusReason);
    });
    _focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { onFocusChanged(); });
    setNode(node);
}

CollapsibleBlockWidget::~CollapsibleBlockWidget()
{
    // The fields go after this body; their focus changes must not reach a half-destroyed widget.
    disconnect(_focusConnection);
    if (_suppressing && _suppressCaret)
        _suppressCaret(false);
}

void CollapsibleBlockWidget::setNode(const NodePtr& node)
{
    const auto* block = dynamic_cast<const KXCollapsibleBlockNode*>(node.get());
    if (!block)
        return;
    _settingTexts = true;
    if (!_title->hasFocus() && _title->text() != block->titleText().toPlainText())
        _title->setText(block->titleText().toPlainText());
    if (!_body->hasFocus() && _body->toPlainText() != block->contentText().toPlainText())
        _body->setPlainText(block->contentText().toPlainText());
    _settingTexts = false;
    if (_expanded != block->isExpanded()) {
        _expanded = block->isExpanded();
        layoutFields();
        updateGeometry();
    }
    _body->setVisible(_expanded);
    update();
}

void CollapsibleBlockWidget::toggle()
{
    _expanded = !_expanded;
    _body->setVisible(_expanded);
    layoutFields();
    updateGeometry();
    update();
    _editor.execute(std::make_shared<const KXToggleCollapsibleBlockRequest>(_nodeId));
    QTimer::singleShot(0, this, [this] {
        if (_chevron->hasFocus())
            return; // a keyboard toggle keeps the chevron for the next press
        if (_expanded)
            _body->setFocus(Qt::OtherFocusReason);
        else
            _title->setFocus(Qt::OtherFocusReason);
    });
}

void CollapsibleBlockWidget::stage(std::optional<QString> title, std::optional<QString> content)
{
    if (title)
        _pendingTitle = std::move(title);
    if (content)
        _pendingContent = std::move(content);
    _commitTimer.start();
}

void CollapsibleBlockWidget::onCommitTimer()
{
    if (!hasPendingEdits())
        return;
    if (_composing) {
        _commitTimer.start(); // half-composed text waits for the input method
        return;
    }
    if (!flushPendingEdits())
        _commitTimer.start();
}

bool CollapsibleBlockWidget::flushPendingEdits()
{
    if (!hasPendingEdits())
        return true;
    const bool ok = _editor.execute(
        std::make_shared<const KXUpdateCollapsibleBlockTextRequest>(_nodeId, _pendingTitle, _pendingContent));
    if (!ok) {
        qCWarning(lcEditor) << "[CBB-COMMIT] execute failed nodeId=" << _nodeId
                            << "titleLen=" << (_pendingTitle ? _pendingTitle->size() : -1)
                            << "contentLen=" << (_pendingContent ? _pendingContent->size() : -1);
        return false;
    }
    _pendingTitle.reset();
    _pendingContent.reset();
    return true;
}

bool CollapsibleBlockWidget::fieldHasFocus() const { return _title->hasFocus() || _body->hasFocus(); }

void CollapsibleBlockWidget::onFocusChanged()
{
    const bool any = fieldHasFocus();
    if (any != _suppressing) {
        _suppressing = any;
        if (_suppressCaret)
            _suppressCaret(any);
    }
    if (!any && hasPendingEdits())
        QTimer::singleShot(0, this, [this] {
            if (!fieldHasFocus())
                flushPendingEdits();
        });
    update();
}

bool CollapsibleBlockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::InputMethod && (watched == _title || watched == _body))
        _composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
    if (event->type() == QEvent::ContextMenu && (watched == _title || watched == _body->viewport())) {
        // Our own text menu in place of the toolkit's.
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        openFieldMenu(watched == _title ? static_cast<QWidget*>(_title) : _body,
                      watched == _title ? menu->pos() : _body->viewport()->mapTo(_body, menu->pos()));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int CollapsibleBlockWidget::headerHeight() const
{
    const QFontMetrics fm(_title->font());
    return std::max(kFoldChevron, int(std::ceil(fm.height() * 1.25)) + 16);
}

int CollapsibleBlockWidget::bodyHeight(int width) const
{
    if (!_expanded)
        return 0;
    const int fieldWidth = std::max(40, width - kFoldBar - kFoldBodyLeft - 8);
    QTextDocument* doc = _body->document();
    doc->setTextWidth(fieldWidth);
    return int(std::ceil(doc->size().height())) + 8;
}

int CollapsibleBlockWidget::heightForWidth(int width) const
{
    return 2 * kFoldMargin + headerHeight() + bodyHeight(width);
}

QSize CollapsibleBlockWidget::sizeHint() const { return {400, heightForWidth(std::max(width(), 400))}; }

void CollapsibleBlockWidget::resizeEvent(QResizeEvent*) { layoutFields(); }

void CollapsibleBlockWidget::layoutFields()
{
    const int top = kFoldMargin;
    const int left = kFoldBar;
    const int header = headerHeight();
    _chevron->setGeometry(left, top + (header - kFoldChevron) / 2, kFoldChevron, kFoldChevron);
    _title->setGeometry(left + kFoldChevron, top, std::max(10, width() - left - kFoldChevron), header);
    if (_expanded) {
        const int bodyWidth = std::max(40, width() - left - kFoldBodyLeft - 8);
        _body->setGeometry(left + kFoldBodyLeft, top + header, bodyWidth, std::max(10, bodyHeight(width()) - 8));
    }
}

void CollapsibleBlockWidget::enterEvent(QEnterEvent*)
{
    _hovered = true;
    update();
}

void CollapsibleBlockWidget::leaveEvent(QEvent*)
{
    _hovered = false;
    update();
}

void CollapsibleBlockWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = fieldHasFocus();
    const QRectF box = QRectF(rect()).adjusted(0.5, kFoldMargin + 0.5, -0.5, -kFoldMargin - 0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kFoldRadius, kFoldRadius);
    p.fillPath(outline, _look.paper);
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(box.left(), box.top(), kFoldBar, box.height()), foldAlpha(_look.ink, focused ? 0.25 : 0.12));
    const QRectF header(box.left() + kFoldBar, box.top(), box.width() - kFoldBar, headerHeight());
    p.fillRect(header, foldAlpha(_look.ink, 0.035));
    if (_expanded)
        p.fillRect(QRectF(header.left(), header.bottom() - 1, header.width(), 1), foldAlpha(_look.ink, 0.10));
    p.restore();
    p.setPen(QPen(foldAlpha(_look.ink, focused ? 0.30 : _hovered ? 0.22 : 0.18), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void CollapsibleBlockWidget::openFieldMenu(QWidget* field, QPoint fieldPos)
{
    if (_menu)
        _menu->close();
    bool hasSelection = false;
    bool hasText = false;
    if (field == _title) {
        hasSelection = _title->hasSelectedText();
        hasText = !_title->text().isEmpty();
    } else {
        hasSelection = _body->textCursor().hasSelection();
        hasText = !_body->toPlainText().isEmpty();
    }
    QWidget* view = parentWidget() ? parentWidget() : this;
    const QPointF at = field->mapTo(view, fieldPos);
    if (_suppressCaret)
        _suppressCaret(true); // the body's caret stays hidden while the menu is open
    QPointer<CollapsibleBlockWidget> self(this);
    QPointer<QWidget> target(field);
    _menu = new CollapsibleFieldMenu(
        view, at, collapsibleMenuActions(hasSelection, hasText), _look.ink, _look.paper,
        [self, target](const QString& action) {
            if (self && target)
                self->runFieldMenuAction(target, action);
        },
        [self] {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->onFocusChanged();
                });
        });
}

void CollapsibleBlockWidget::runFieldMenuAction(QWidget* field, const QString& action)
{
    field->setFocus(Qt::OtherFocusReason);
    QClipboard* clipboard = QApplication::clipboard();
    if (field == _title) {
        if (action == QLatin1String("cut") || action == QLatin1String("copy")) {
            if (!_title->hasSelectedText())
                return;
            clipboard->setText(_title->selectedText());
            if (action == QLatin1String("cut")) {
                _title->del();
                stage(_title->text(), std::nullopt);
            }
        } else if (action == QLatin1String("paste")) {
            const QString text = clipboard->text();
            if (text.isEmpty())
                return;
            _title->insert(QString(text).replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" ")));
            stage(_title->text(), std::nullopt);
        } else {
            QTimer::singleShot(0, _title, [t = _title] {
                t->setFocus(Qt::OtherFocusReason);
                t->selectAll();
            });
        }
        return;
    }
    QTextCursor cursor = _body->textCursor();
    if (action == QLatin1String("cut") || action == QLatin1String("copy")) {
        if (!cursor.hasSelection())
            return;
        clipboard->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
        if (action == QLatin1String("cut")) {
            cursor.removeSelectedText();
            _body->setTextCursor(cursor);
        }
    } else if (action == QLatin1String("paste")) {
        const QString text = clipboard->text();
        if (text.isEmpty())
            return;
        cursor.insertText(text);
        _body->setTextCursor(cursor);
    } else {
        QTimer::singleShot(0, _body, [b = _body] {
            b->setFocus(Qt::OtherFocusReason);
            b->selectAll();
        });
    }
}

} // namespace zn
