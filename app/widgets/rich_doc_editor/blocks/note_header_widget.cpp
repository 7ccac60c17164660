#include "widgets/rich_doc_editor/blocks/note_header_widget.h"

#include "l10n/s.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace zn {

namespace {

constexpr int kHeaderTop = 16;
constexpr int kHeaderBottom = 12;
constexpr int kHeaderSubtitle = 30;
constexpr int kHeaderRow = 28;

QColor headerAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(opacity));
    return c;
}

Qt::Alignment titleAlignment(const std::optional<QString>& align)
{
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

NoteHeaderWidget::NoteHeaderWidget(std::shared_ptr<const NoteHeaderBlockNode> node, Look look,
                                   std::function<void(bool)> fieldEditing, QWidget* parent)
    : QWidget(parent), _node(std::move(node)), _look(std::move(look)), _fieldEditing(std::move(fieldEditing))
{
    setCursor(Qt::ArrowCursor);
    QFont titleFont;
    if (!_look.fontFamily.trimmed().isEmpty())
        titleFont.setFamily(_look.fontFamily);
    titleFont.setPixelSize(std::max(1, int(std::lround(2 * _look.baseFontSize))));
    titleFont.setWeight(QFont::DemiBold);
    _title = new QLineEdit(this);
    _title->setFrame(false);
    _title->setFont(titleFont);
    _title->setPlaceholderText(S::tr(QStringLiteral("Untitled Note"), QStringLiteral("未命名笔记")));
    QFont subFont = titleFont;
    subFont.setPixelSize(std::max(1, int(std::lround(0.95 * _look.baseFontSize))));
    subFont.setWeight(QFont::Normal);
    _subtitle = new QLineEdit(this);
    _subtitle->setFrame(false);
    _subtitle->setFont(subFont);
    _subtitle->setPlaceholderText(S::tr(QStringLiteral("Enter subtitle text"), QStringLiteral("输入副标题文本")));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, headerAlpha(_look.ink, 0.3));
    pal.setColor(QPalette::Text, _look.ink);
    _title->setPalette(pal);
    pal.setColor(QPalette::Text, headerAlpha(_look.ink, 0.7 * 0.8));
    _subtitle->setPalette(pal);
    _title->installEventFilter(this);
    connect(_title, &QLineEdit::returnPressed, this, [this] {
        commitTitle();
        if (auto hooks = _node->hooks(); hooks && hooks->onRequestEditorFocus)
            QTimer::singleShot(0, this, [hooks] { hooks->onRequestEditorFocus(); });
    });
    connect(_subtitle, &QLineEdit::returnPressed, this, [this] {
        commitSubtitle();
        if (auto hooks = _node->hooks(); hooks && hooks->onRequestEditorFocus)
            QTimer::singleShot(0, this, [hooks] { hooks->onRequestEditorFocus(); });
    });
    connect(_title, &QLineEdit::editingFinished, this, &NoteHeaderWidget::commitTitle);
    connect(_subtitle, &QLineEdit::editingFinished, this, &NoteHeaderWidget::commitSubtitle);
    _focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { onFocusChanged(); });
    setNode(_node);
}

NoteHeaderWidget::~NoteHeaderWidget()
{
    // The fields go after this body; their focus changes must not reach a half-destroyed widget.
    disconnect(_focusConnection);
    if (_editing && _fieldEditing)
        _fieldEditing(false);
}

void NoteHeaderWidget::setNode(const std::shared_ptr<const NoteHeaderBlockNode>& node)
{
    if (!node)
        return;
    _node = node;
    const NoteHeaderData& d = _node->data();
    _sentTitle.reset();
    _sentSubtitle.reset();
    if (!_title->hasFocus() && _title->text() != d.title)
        _title->setText(d.title);
    if (!_subtitle->hasFocus() && _subtitle->text() != d.subtitle.value_or(QString()))
        _subtitle->setText(d.subtitle.value_or(QString()));
    _title->setAlignment(titleAlignment(d.titleAlign) | Qt::AlignVCenter);
    _subtitle->setAlignment(titleAlignment(d.titleAlign) | Qt::AlignVCenter);
    applyTitleColor();
    update();
}

void NoteHeaderWidget::applyTitleColor()
{
    QPalette pal = _title->palette();
    const bool dim = !_title->hasFocus() && looksLikeDefaultDateTitle(_title->text());
    pal.setColor(QPalette::Text, dim ? headerAlpha(_look.ink, 0.45) : _look.ink);
    _title->setPalette(pal);
}

void NoteHeaderWidget::commitTitle()
{
    const QString title = _title->text().trimmed();
    const auto hooks = _node->hooks();
    // Enter and the end of editing both commit: a value is handed over once.
    if (title == _node->data().title || title == _sentTitle || !hooks || !hooks->onTitleChanged)
        return;
    _sentTitle = title;
    hooks->onTitleChanged(title);
}

void NoteHeaderWidget::commitSubtitle()
{
    const QString subtitle = _subtitle->text().trimmed();
    const auto hooks = _node->hooks();
    if (subtitle == _node->data().subtitle.value_or(QString()) || subtitle == _sentSubtitle || !hooks
        || !hooks->onSubtitleChanged)
        return;
    _sentSubtitle = subtitle;
    hooks->onSubtitleChanged(subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle));
}

void NoteHeaderWidget::onFocusChanged()
{
    const bool any = _title->hasFocus() || _subtitle->hasFocus();
    if (any != _editing) {
        _editing = any;
        if (_fieldEditing)
            _fieldEditing(any);
    }
    applyTitleColor();
}

bool NoteHeaderWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _title && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && looksLikeDefaultDateTitle(_title->text()))
        QTimer::singleShot(0, _title, [t = _title] { t->selectAll(); }); // typing replaces a generated title
    if (watched == _title && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && !_title->hasSelectedText()) {
            commitTitle();
            if (auto hooks = _node->hooks(); hooks && hooks->onRequestEditorFocus)
                hooks->onRequestEditorFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QFont NoteHeaderWidget::rowFont() const
{
    QFont f = font();
    if (!_look.fontFamily.trimmed().isEmpty())
        f.setFamily(_look.fontFamily);
    f.setPixelSize(12);
    return f;
}

int NoteHeaderWidget::heightForWidth(int) const
{
    const int titleHeight = int(std::ceil(QFontMetricsF(_title->font()).height() * 1.2)) + 8;
    return kHeaderTop + titleHeight + kHeaderSubtitle + kHeaderRow + kHeaderBottom;
}

QSize NoteHeaderWidget::sizeHint() const { return {600, heightForWidth(600)}; }

qreal NoteHeaderWidget::rowTop() const { return _subtitle->geometry().bottom() + 4; }

void NoteHeaderWidget::resizeEvent(QResizeEvent*) { layoutFields(); }

void NoteHeaderWidget::layoutFields()
{
    const int titleHeight = int(std::ceil(QFontMetricsF(_title->font()).height() * 1.2)) + 8;
    _title->setGeometry(0, kHeaderTop, width(), titleHeight);
    _subtitle->setGeometry(0, kHeaderTop + titleHeight, width(), kHeaderSubtitle);
}

QString NoteHeaderWidget::metadataText() const
{
    const NoteHeaderData& d = _node->data();
    QStringList parts;
    if (d.createdMs)
        parts << S::tr(QStringLiteral("Created "), QStringLiteral("创建于 "))
                     + QDateTime::fromMSecsSinceEpoch(*d.createdMs).toString(QStringLiteral("yyyy-MM-dd"));
    if (d.isPinned)
        parts << S::tr(QStringLiteral("Pinned"), QStringLiteral("已置顶"));
    if (d.hasReminder)
        parts << S::tr(QStringLiteral("Reminder"), QStringLiteral("提醒"));
    if (d.isHidden)
        parts << S::tr(QStringLiteral("Hidden"), QStringLiteral("已隐藏"));
    if (d.hasNp)
        parts << S::tr(QStringLiteral("Locked"), QStringLiteral("已加密"));
    if (d.backlinkCount > 0)
        parts << S::tr(QStringLiteral("%1 backlinks"), QStringLiteral("%1 个反向链接")).arg(d.backlinkCount);
    return parts.join(QStringLiteral("  ·  "));
}

QList<QPair<QString, QRectF>> NoteHeaderWidget::tagChips() const
{
    QList<QPair<QString, QRectF>> out;
    const QFontMetricsF fm(rowFont());
    const QString meta = metadataText();
    qreal x = meta.isEmpty() ? 0 : fm.horizontalAdvance(meta) + 14;
    const qreal top = rowTop() + (kHeaderRow - 20) / 2.0;
    for (const QString& tag : _node->data().tags) {
        const qreal w = fm.horizontalAdvance(QLatin1Char('#') + tag) + 16;
        if (x + w > width() - 60)
            break; // the rest would not fit; the tag editor shows them all
        out.push_back({tag, QRectF(x, top, w, 20)});
        x += w + 6;
    }
    return out;
}

QRectF NoteHeaderWidget::addTagRect() const
{
    const auto chips = tagChips();
    const QFontMetricsF fm(rowFont());
    const QString meta = metadataText();
    const qreal x = chips.isEmpty() ? (meta.isEmpty() ? 0 : fm.horizontalAdvance(meta) + 14) : chips.back().second.right() + 6;
    const QString label = S::tr(QStringLiteral("+ Tag"), QStringLiteral("+ 标签"));
    return QRectF(x, rowTop() + (kHeaderRow - 20) / 2.0, fm.horizontalAdvance(label) + 16, 20);
}

void NoteHeaderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(rowFont());
    const QColor subtle = headerAlpha(_look.ink, 0.55);
    const QString meta = metadataText();
    if (!meta.isEmpty()) {
        p.setPen(subtle);
        p.drawText(QRectF(0, rowTop(), width(), kHeaderRow), Qt::AlignLeft | Qt::AlignVCenter, meta);
    }
    for (const auto& [tag, rect] : tagChips()) {
        p.setPen(Qt::NoPen);
        p.setBrush(headerAlpha(_look.ink, 0.08));
        p.drawRoundedRect(rect, 10, 10);
        p.setPen(headerAlpha(_look.ink, 0.75));
        p.drawText(rect, Qt::AlignCenter, QLatin1Char('#') + tag);
    }
    if (_node->hooks() && _node->hooks()->onTagsClicked) {
        const QRectF add = addTagRect();
        p.setPen(QPen(headerAlpha(_look.ink, 0.25), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(add.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(subtle);
        p.drawText(add, Qt::AlignCenter, S::tr(QStringLiteral("+ Tag"), QStringLiteral("+ 标签")));
    }
    p.setPen(QPen(headerAlpha(_look.ink, 0.08), 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void NoteHeaderWidget::mousePressEvent(QMouseEvent* event)
{
    const auto hooks = _node->hooks();
    const QPointF at = event->position();
    bool onTags = addTagRect().contains(at);
    for (const auto& chip : tagChips())
        onTags = onTags || chip.second.contains(at);
    if (onTags && hooks && hooks->onTagsClicked) {
        hooks->onTagsClicked();
        event->accept();
        return;
    }
    event->accept(); // clicks on empty header space stay in the header
}

} // namespace zn
