#include "widgets/rich_doc_editor/blocks/note_header_widget.h"

#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

namespace zn {

namespace {

constexpr qreal kHeaderRowHeight = 28;
constexpr qreal kHeaderBottomGap = 12;
constexpr qreal kHeaderFoldSize = 18;

QColor headerAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

std::optional<Qt::Alignment> userTitleAlignment(const std::optional<QString>& align)
{
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    return std::nullopt;
}

QString headerKindName(NoteKind kind)
{
    switch (kind) {
    case NoteKind::task:
        return S::tr(QStringLiteral("Task"), QStringLiteral("任务"));
    case NoteKind::project:
        return S::tr(QStringLiteral("Project"), QStringLiteral("项目"));
    case NoteKind::meeting:
        return S::tr(QStringLiteral("Meeting"), QStringLiteral("会议"));
    case NoteKind::reference:
        return S::tr(QStringLiteral("Reference"), QStringLiteral("资料"));
    case NoteKind::journal:
        return S::tr(QStringLiteral("Journal"), QStringLiteral("日志"));
    case NoteKind::note:
        break;
    }
    return S::tr(QStringLiteral("Note"), QStringLiteral("笔记"));
}

struct TitleLook {
    qreal factor = 2.0;
    int weight = QFont::DemiBold;
    qreal letterSpacing = 0;
};

TitleLook titleLookFor(HeaderStyle style)
{
    switch (style) {
    case HeaderStyle::magazine:
        return {2.0, QFont::Bold, 0};
    case HeaderStyle::newspaper:
        return {1.75, QFont::ExtraBold, -0.5};
    case HeaderStyle::academic:
        return {1.625, QFont::DemiBold, 0};
    default:
        return {};
    }
}

bool usesDefaultLayout(HeaderStyle style)
{
    return style == HeaderStyle::defaultStyle || style == HeaderStyle::minimal || style == HeaderStyle::creative;
}

} // namespace

NoteHeaderWidget::NoteHeaderWidget(std::shared_ptr<const NoteHeaderBlockNode> node, Look look,
                                   std::function<void(bool)> fieldEditing, QWidget* parent)
    : QWidget(parent), _node(std::move(node)), _look(std::move(look)), _fieldEditing(std::move(fieldEditing))
{
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
    setObjectName(QStringLiteral("noteHeader"));
    const auto makeLine = [this](const QString& name, const QString& placeholder) {
        auto* f = new QLineEdit(this);
        f->setObjectName(name);
        f->setFrame(false);
        // The window's style sheet gives line fields a fill; the header's read as plain text.
        f->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        f->setPlaceholderText(placeholder);
        f->installEventFilter(this);
        return f;
    };
    _title = makeLine(QStringLiteral("noteHeaderTitle"), S::tr(QStringLiteral("Untitled Note"), QStringLiteral("未命名笔记")));
    _subtitle = makeLine(QStringLiteral("noteHeaderSubtitle"),
                         S::tr(QStringLiteral("Enter subtitle text"), QStringLiteral("输入副标题文本")));
    _author = makeLine(QStringLiteral("noteHeaderAuthor"),
                       S::tr(QStringLiteral("Enter author information"), QStringLiteral("输入作者信息")));
    _author->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    _abstract = new QPlainTextEdit(this);
    _abstract->setObjectName(QStringLiteral("noteHeaderAbstract"));
    _abstract->setFrameShape(QFrame::NoFrame);
    _abstract->setPlaceholderText(S::tr(QStringLiteral("Enter abstract content"), QStringLiteral("输入摘要内容")));
    _abstract->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _abstract->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _abstract->document()->setDocumentMargin(0);
    _abstract->installEventFilter(this);
    _abstract->viewport()->installEventFilter(this);
    connect(_abstract, &QPlainTextEdit::textChanged, this, [this] {
        // The box grows with its text.
        if (computeLayout(width()).height != _layout.height)
            updateGeometry();
        layoutFields();
    });

    connect(_title, &QLineEdit::returnPressed, this, [this] {
        commitTitle();
        requestBodyFocus();
    });
    connect(_subtitle, &QLineEdit::returnPressed, this, [this] {
        commitSubtitle();
        requestBodyFocus();
    });
    connect(_author, &QLineEdit::returnPressed, this, [this] {
        commitAuthor();
        requestBodyFocus();
    });
    connect(_title, &QLineEdit::editingFinished, this, &NoteHeaderWidget::commitTitle);
    connect(_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (auto hooks = _node->hooks(); hooks && hooks->onTitleEdited && !_settingTexts)
            hooks->onTitleEdited(text);
    });
    connect(_subtitle, &QLineEdit::editingFinished, this, &NoteHeaderWidget::commitSubtitle);
    connect(_author, &QLineEdit::editingFinished, this, &NoteHeaderWidget::commitAuthor);
    _focusConnection = connect(qApp, &QApplication::focusChanged, this, [this] { onFocusChanged(); });
    applyFonts();
    setNode(_node);
}

NoteHeaderWidget::~NoteHeaderWidget()
{
    // The fields go after this body; their focus changes must not reach a half-destroyed widget.
    disconnect(_focusConnection);
    ++_coverGeneration;
    if (_editing && _fieldEditing)
        _fieldEditing(false);
}

void NoteHeaderWidget::setNode(const std::shared_ptr<const NoteHeaderBlockNode>& node)
{
    if (!node)
        return;
    const bool styleChanged = node->data().headerStyle != _node->data().headerStyle;
    const bool titleChanged = node->data().title != _node->data().title;
    _node = node;
    const NoteHeaderData& d = _node->data();
    _sentTitle.reset();
    _sentSubtitle.reset();
    _sentAuthor.reset();
    _sentAbstract.reset();
    if (!_title->hasFocus() && _title->text() != d.title) {
        const QScopedValueRollback<bool> quiet(_settingTexts, true);
        _title->setText(d.title);
        _title->setCursorPosition(int(d.title.size()));
    }
    if (titleChanged)
        _titleAutoSelected = false;
    if (!_subtitle->hasFocus() && _subtitle->text() != d.subtitle.value_or(QString()))
        _subtitle->setText(d.subtitle.value_or(QString()));
    if (!_author->hasFocus() && _author->text() != d.authorLine.value_or(QString()))
        _author->setText(d.authorLine.value_or(QString()));
    if (!_abstract->hasFocus() && _abstract->toPlainText() != d.abstractText.value_or(QString()))
        _abstract->setPlainText(d.abstractText.value_or(QString()));
    const auto user = userTitleAlignment(d.titleAlign);
    const Qt::Alignment fallback = d.headerStyle == HeaderStyle::academic ? Qt::AlignHCenter : Qt::AlignLeft;
    _title->setAlignment(user.value_or(fallback) | Qt::AlignVCenter);
    const Qt::Alignment subAlign =
        d.headerStyle == HeaderStyle::academic ? Qt::AlignHCenter : (user.value_or(Qt::AlignLeft));
    _subtitle->setAlignment(subAlign | Qt::AlignVCenter);
    if (styleChanged)
        applyFonts();
    _subtitle->setVisible(showsSubtitle());
    _author->setVisible(showsAuthor());
    _abstract->setVisible(showsAbstract());
    applyFieldColors();
    startCoverLoad();
    updateGeometry();
    layoutFields();
    update();
}

bool NoteHeaderWidget::showsSubtitle() const
{
    const HeaderStyle s = _node->data().headerStyle;
    return !usesDefaultLayout(s) && headerStyleMeta(s).hasSubtitle;
}

bool NoteHeaderWidget::showsAuthor() const
{
    const HeaderStyle s = _node->data().headerStyle;
    return s == HeaderStyle::academic && headerStyleMeta(s).hasAuthorLine;
}

bool NoteHeaderWidget::showsAbstract() const
{
    const HeaderStyle s = _node->data().headerStyle;
    return s == HeaderStyle::academic && headerStyleMeta(s).hasAbstract;
}

bool NoteHeaderWidget::showsCover() const
{
    const HeaderStyle s = _node->data().headerStyle;
    return (s == HeaderStyle::magazine || s == HeaderStyle::newspaper) && headerStyleMeta(s).hasCoverImage;
}

QFont NoteHeaderWidget::headerFont(qreal size, int weight) const
{
    QFont f = font();
    if (!_look.fontFamily.trimmed().isEmpty())
        f.setFamily(_look.fontFamily);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

void NoteHeaderWidget::applyFonts()
{
    const HeaderStyle style = _node->data().headerStyle;
    const TitleLook t = titleLookFor(style);
    QFont title = headerFont(t.factor * _look.baseFontSize, t.weight);
    title.setLetterSpacing(QFont::AbsoluteSpacing, t.letterSpacing);
    _title->setFont(title);
    qreal subSize = _look.baseFontSize;
    int subWeight = QFont::Normal;
    bool italic = false;
    if (style == HeaderStyle::magazine)
        italic = true;
    else if (style == HeaderStyle::newspaper) {
        subSize = 0.9375 * _look.baseFontSize;
        subWeight = QFont::Medium;
    } else if (style == HeaderStyle::academic)
        subSize = 0.875 * _look.baseFontSize;
    QFont sub = headerFont(subSize, subWeight);
    sub.setItalic(italic);
    _subtitle->setFont(sub);
    _author->setFont(headerFont(13, QFont::Medium));
    _abstract->setFont(headerFont(13, QFont::Normal));
}

void NoteHeaderWidget::applyFieldColors()
{
    const QColor subtle = headerAlpha(_look.ink, 0.55);
    // An empty subtitle or author line keeps its place but shows only while the pointer
    // is over the header or the field has the keyboard.
    const auto faded = [this](QLineEdit* f) { return f->text().isEmpty() && !f->hasFocus() && !_hovered; };
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, headerAlpha(subtle, 0.5));
    const bool dim = !_title->hasFocus() && looksLikeDefaultDateTitle(_title->text());
    pal.setColor(QPalette::Text, dim ? headerAlpha(_look.ink, 0.45) : _look.ink);
    _title->setPalette(pal);
    for (QLineEdit* f : {_subtitle, _author}) {
        const qreal opacity = f == _author ? 0.8 : 0.7;
        pal.setColor(QPalette::Text, headerAlpha(subtle, opacity));
        pal.setColor(QPalette::PlaceholderText, faded(f) ? QColor(Qt::transparent) : headerAlpha(subtle, 0.3));
        f->setPalette(pal);
    }
    pal.setColor(QPalette::Text, headerAlpha(_look.ink, 0.85));
    pal.setColor(QPalette::PlaceholderText, headerAlpha(subtle, 0.3));
    _abstract->setPalette(pal);
    // The window's style sheet colours line fields after a theme switch; the header keeps
    // the note's ink.
    for (QLineEdit* f : {_title, _subtitle, _author})
        f->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                             .arg(f->palette().color(QPalette::Text).name(QColor::HexArgb)));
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

void NoteHeaderWidget::commitField(const QString& text, const std::optional<QString>& stored,
                                   std::optional<QString>& sent, const std::function<void(const std::optional<QString>&)>& hook)
{
    const QString trimmed = text.trimmed();
    if (trimmed == stored.value_or(QString()) || trimmed == sent || !hook)
        return;
    sent = trimmed;
    hook(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
}

void NoteHeaderWidget::commitSubtitle()
{
    const auto hooks = _node->hooks();
    if (hooks)
        commitField(_subtitle->text(), _node->data().subtitle, _sentSubtitle, hooks->onSubtitleChanged);
}

void NoteHeaderWidget::commitAuthor()
{
    const auto hooks = _node->hooks();
    if (hooks)
        commitField(_author->text(), _node->data().authorLine, _sentAuthor, hooks->onAuthorLineChanged);
}

void NoteHeaderWidget::commitAbstract()
{
    const auto hooks = _node->hooks();
    if (hooks)
        commitField(_abstract->toPlainText(), _node->data().abstractText, _sentAbstract, hooks->onAbstractTextChanged);
}

void NoteHeaderWidget::requestBodyFocus()
{
    if (auto hooks = _node->hooks(); hooks && hooks->onRequestEditorFocus)
        QTimer::singleShot(0, this, [hooks] { hooks->onRequestEditorFocus(); });
}

void NoteHeaderWidget::onFocusChanged()
{
    const bool any = _title->hasFocus() || _subtitle->hasFocus() || _author->hasFocus() || _abstract->hasFocus();
    if (any != _editing) {
        _editing = any;
        if (_fieldEditing)
            _fieldEditing(any);
    }
    if (!_abstract->hasFocus())
        commitAbstract();
    applyFieldColors();
}

bool NoteHeaderWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _title && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && !_titleAutoSelected
        && looksLikeDefaultDateTitle(_title->text())) {
        // The first click selects a generated title, so typing replaces it.
        _titleAutoSelected = true;
        QTimer::singleShot(0, _title, [t = _title] {
            if (t->hasFocus())
                t->selectAll();
        });
    }
    if (watched == _title && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && !_title->hasSelectedText()) {
            commitTitle();
            if (auto hooks = _node->hooks(); hooks && hooks->onRequestEditorFocus)
                hooks->onRequestEditorFocus();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu && (watched == _title || watched == _subtitle || watched == _author
                                                  || watched == _abstract->viewport())) {
        if (auto hooks = _node->hooks(); hooks && hooks->onFieldContextMenu) {
            hooks->onFieldContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    if (event->type() == QEvent::Enter && !_hovered)
        setHovered(true, _coverHovered);
    return QWidget::eventFilter(watched, event);
}

QFont NoteHeaderWidget::rowFont() const { return headerFont(12, QFont::Normal); }

qreal NoteHeaderWidget::titleHeight() const { return std::ceil(QFontMetricsF(_title->font()).height() * 1.2) + 8; }

qreal NoteHeaderWidget::abstractTextHeight(qreal width) const
{
    const QFontMetricsF fm(_abstract->font());
    const qreal line = std::ceil(fm.height() * 1.3);
    int lines = 0;
    const QString text = _abstract->toPlainText();
    for (const QString& para : text.split(QLatin1Char('\n')))
        lines += std::max(1, int(std::ceil(fm.horizontalAdvance(para) / std::max<qreal>(1, width - 8))));
    return std::max(2, lines) * line + 6;
}

qreal NoteHeaderWidget::topMargin() const { return topMarginFor(width() > 0 ? width() : 800); }

qreal NoteHeaderWidget::topMarginFor(qreal width) const
{
    const NoteHeaderData& d = _node->data();
    qreal margin = d.noTopMargin ? 0 : calculateHeaderTopMargin(d.density, d.headerStyle, width);
    if (_look.lineUnit > 0)
        margin = std::max(1.0, std::ceil(margin / _look.lineUnit)) * _look.lineUnit;
    return margin;
}

NoteHeaderWidget::Layout NoteHeaderWidget::computeLayout(qreal w) const
{
    Layout l;
    const NoteHeaderData& d = _node->data();
    const HeaderStyle style = d.headerStyle;
    qreal y = topMarginFor(w);
    const qreal title = titleHeight();
    const qreal subtitle = std::ceil(QFontMetricsF(_subtitle->font()).height() * 1.4) + 6;
    const auto add = [&](QRectF& r, qreal h, qreal x = 0, std::optional<qreal> width = std::nullopt) {
        r = QRectF(x, y, width.value_or(w), h);
        y += h;
    };
    const auto divider = [&](qreal h, qreal opacity, std::optional<qreal> width = std::nullopt) {
        l.dividers.push_back({QRectF(0, y, width.value_or(w), h), opacity, width.has_value()});
        y += h;
    };
    if (usesDefaultLayout(style) || style == HeaderStyle::classic) {
        add(l.title, title);
        y += 8;
        if (style == HeaderStyle::classic) {
            divider(1, 0.18);
            y += 8;
        }
        add(l.row, kHeaderRowHeight);
    } else if (style == HeaderStyle::magazine) {
        l.coverFullWidth = false;
        add(l.cover, 200);
        y += 16;
        add(l.title, title);
        y += 8;
        add(l.subtitle, subtitle);
        y += 16;
        divider(3, 0.15, 60);
        y += 12;
        add(l.row, kHeaderRowHeight);
    } else if (style == HeaderStyle::newspaper) {
        l.coverFullWidth = true;
        add(l.cover, 160);
        y += 12;
        l.rowCompact = true;
        add(l.row, kHeaderRowHeight);
        y += 8;
        add(l.title, title);
        y += 10;
        add(l.subtitle, subtitle);
        y += 12;
        divider(1, 0.12);
        y += 2;
        divider(3, 0.18);
    } else { // academic
        add(l.title, title);
        y += 6;
        add(l.subtitle, subtitle);
        y += 12;
        add(l.author, std::max<qreal>(36, std::ceil(QFontMetricsF(_author->font()).height() * 1.3) + 6));
        y += 12;
        l.rowCentered = true;
        add(l.row, kHeaderRowHeight);
        y += 16;
        const qreal text = abstractTextHeight(w - 24);
        l.abstractBox = QRectF(0, y, w, 12 + 16 + 4 + text + 12);
        l.abstractField = QRectF(12, y + 12 + 16 + 4, w - 24, text);
        y += l.abstractBox.height();
    }
    y += kHeaderBottomGap;
    if (_look.lineUnit > 0)
        y = std::ceil(y / _look.lineUnit) * _look.lineUnit; // ruled lines stay under the body text
    l.height = y;
    return l;
}

int NoteHeaderWidget::heightForWidth(int width) const { return int(std::ceil(computeLayout(width).height)); }

QSize NoteHeaderWidget::sizeHint() const { return {600, heightForWidth(600)}; }

void NoteHeaderWidget::resizeEvent(QResizeEvent*) { layoutFields(); }

void NoteHeaderWidget::layoutFields()
{
    _layout = computeLayout(width());
    _title->setGeometry(_layout.title.toAlignedRect());
    _subtitle->setGeometry(_layout.subtitle.toAlignedRect());
    _author->setGeometry(_layout.author.toAlignedRect());
    _abstract->setGeometry(_layout.abstractField.toAlignedRect());
    update();
}

bool NoteHeaderWidget::isMetadataShown() const { return _node->data().metaPinned || _hovered; }

QRectF NoteHeaderWidget::foldToggleRect() const
{
    const QRectF row = _layout.row;
    return QRectF(row.left(), row.top() + (row.height() - kHeaderFoldSize) / 2, kHeaderFoldSize, kHeaderFoldSize);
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

namespace {

constexpr int kHeaderTagsWide = 3;
constexpr int kHeaderTagsCompact = 2;
constexpr qreal kHeaderTagDot = 6;
constexpr qreal kHeaderTagDotGap = 4;

QString headerTagLabel(const QString& tag, bool compact) { return compact ? tag.toUpper() : tag; }

} // namespace

QList<QPair<QString, QRectF>> NoteHeaderWidget::tagChips() const
{
    QList<QPair<QString, QRectF>> out;
    const QFontMetricsF fm(rowFont());
    const QRectF row = _layout.row;
    // Fold toggle, kind, then the chips; the date and badges stand at the right end.
    qreal x = row.left() + kHeaderFoldSize + 6 + fm.horizontalAdvance(headerKindName(_node->data().noteKind)) + 10;
    const QString meta = metadataText();
    const qreal limit = row.right() - (meta.isEmpty() ? 0 : fm.horizontalAdvance(meta) + 16);
    const qreal top = row.top() + (row.height() - 20) / 2.0;
    const int most = _tagsExpanded ? int(_node->data().tags.size())
                                   : (_layout.rowCompact ? kHeaderTagsCompact : kHeaderTagsWide);
    for (const QString& tag : _node->data().tags) {
        if (out.size() == most)
            break;
        const qreal w = kHeaderTagDot + kHeaderTagDotGap + fm.horizontalAdvance(headerTagLabel(tag, _layout.rowCompact)) + 16;
        if (x + w > limit - 60)
            break; // the rest would not fit: "+N" names them
        out.push_back({tag, QRectF(x, top, w, 20)});
        x += w + 4;
    }
    return out;
}

QStringList NoteHeaderWidget::hiddenTags() const
{
    return _node->data().tags.mid(tagChips().size());
}

QRectF NoteHeaderWidget::overflowChipRect() const
{
    const qsizetype hidden = _node->data().tags.size() - tagChips().size();
    if (hidden <= 0)
        return {};
    const auto chips = tagChips();
    const QFontMetricsF fm(rowFont());
    const qreal x = chips.isEmpty() ? _layout.row.left() + kHeaderFoldSize + 6
                                          + fm.horizontalAdvance(headerKindName(_node->data().noteKind)) + 10
                                    : chips.back().second.right() + 4;
    const QString label = QStringLiteral("+%1").arg(hidden);
    return QRectF(x, _layout.row.top() + (_layout.row.height() - 20) / 2.0, fm.horizontalAdvance(label) + 12, 20);
}

QRectF NoteHeaderWidget::addTagRect() const
{
    const auto chips = tagChips();
    const QFontMetricsF fm(rowFont());
    const QRectF overflow = overflowChipRect();
    const qreal x = !overflow.isEmpty() ? overflow.right() + 4
                    : chips.isEmpty()   ? _layout.row.left() + kHeaderFoldSize + 6
                                            + fm.horizontalAdvance(headerKindName(_node->data().noteKind)) + 10
                                        : chips.back().second.right() + 4;
    const QString label = S::tr(QStringLiteral("+ Tag"), QStringLiteral("+ 标签"));
    return QRectF(x, _layout.row.top() + (_layout.row.height() - 20) / 2.0, fm.horizontalAdvance(label) + 16, 20);
}

void NoteHeaderWidget::paintRow(QPainter& p, const Layout& l) const
{
    const QColor subtle = headerAlpha(_look.ink, 0.55);
    // The fold toggle: a chevron pointing down while the row is pinned open.
    const QRectF fold = foldToggleRect();
    p.save();
    p.translate(fold.center());
    if (_node->data().metaPinned)
        p.rotate(90);
    p.setPen(QPen(headerAlpha(subtle, 0.9), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(-2.5, -5), QPointF(2.5, 0), QPointF(-2.5, 5)}));
    p.restore();
    if (!isMetadataShown())
        return;
    p.setFont(rowFont());
    const QFontMetricsF fm(rowFont());
    const QString kind = headerKindName(_node->data().noteKind);
    p.setPen(headerAlpha(subtle, 0.8));
    p.drawText(QRectF(fold.right() + 6, l.row.top(), fm.horizontalAdvance(kind) + 2, l.row.height()),
               Qt::AlignLeft | Qt::AlignVCenter, kind);
    const bool darkPaper = _look.paper.lightnessF() < 0.5f;
    const auto hooks = _node->hooks();
    for (const auto& [tag, rect] : tagChips()) {
        if (!l.rowCompact) {
            p.setPen(Qt::NoPen);
            p.setBrush(headerAlpha(_look.ink, 0.06));
            p.drawRoundedRect(rect, 10, 10);
        }
        QColor dot = hooks && hooks->tagDotColor ? hooks->tagDotColor(tag, darkPaper) : QColor();
        if (!dot.isValid())
            dot = headerAlpha(_look.ink, 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        const qreal dotLeft = rect.left() + 8;
        p.drawEllipse(QRectF(dotLeft, rect.center().y() - kHeaderTagDot / 2, kHeaderTagDot, kHeaderTagDot));
        p.setPen(headerAlpha(subtle, l.rowCompact ? 0.6 : 0.7));
        p.drawText(rect.adjusted(8 + kHeaderTagDot + kHeaderTagDotGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   headerTagLabel(tag, l.rowCompact));
    }
    if (const QRectF more = overflowChipRect(); !more.isEmpty()) {
        p.setPen(headerAlpha(_look.ink, 0.5));
        p.drawText(more, Qt::AlignCenter, QStringLiteral("+%1").arg(hiddenTags().size()));
    }
    if (_node->hooks() && _node->hooks()->onTagsClicked) {
        const QRectF add = addTagRect();
        p.setPen(QPen(headerAlpha(_look.ink, 0.25), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(add.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(subtle);
        p.drawText(add, Qt::AlignCenter, S::tr(QStringLiteral("+ Tag"), QStringLiteral("+ 标签")));
    }
    const QString meta = metadataText();
    if (!meta.isEmpty()) {
        p.setPen(subtle);
        p.drawText(l.row, Qt::AlignRight | Qt::AlignVCenter, meta);
    }
}

void NoteHeaderWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout& l = _layout;
    paintCover(p, l);
    for (const auto& d : l.dividers) {
        p.setPen(Qt::NoPen);
        p.setBrush(headerAlpha(_look.ink, d.opacity));
        if (d.rounded)
            p.drawRoundedRect(d.rect, 2, 2);
        else
            p.drawRect(d.rect);
    }
    if (!l.abstractBox.isEmpty()) {
        const QColor subtle = headerAlpha(_look.ink, 0.55);
        p.setPen(QPen(headerAlpha(subtle, 0.25), 1));
        p.setBrush(headerAlpha(subtle, 0.05));
        p.drawRoundedRect(l.abstractBox.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setFont(headerFont(11, QFont::Bold));
        p.setPen(headerAlpha(subtle, 0.6));
        p.drawText(QRectF(l.abstractBox.left() + 12, l.abstractBox.top() + 12, l.abstractBox.width() - 24, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, S::tr(QStringLiteral("Abstract"), QStringLiteral("摘要")));
    }
    paintRow(p, l);
}

void NoteHeaderWidget::setHovered(bool headerHovered, bool coverHovered)
{
    if (headerHovered == _hovered && coverHovered == _coverHovered)
        return;
    if (!coverHovered && _coverHovered)
        _confirmRemove = false; // leaving the cover cancels a pending removal
    _hovered = headerHovered;
    _coverHovered = coverHovered;
    applyFieldColors();
    update();
}

void NoteHeaderWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QRectF cover = coverRect();
    setHovered(true, cover.contains(event->position()));
    // The "+N" chip names the tags it stands for.
    const bool onMore = isMetadataShown() && overflowChipRect().contains(event->position());
    const QString tip = onMore ? hiddenTags().join(QStringLiteral(", ")) : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    QWidget::mouseMoveEvent(event);
}

void NoteHeaderWidget::leaveEvent(QEvent* event)
{
    const QPoint inside = mapFromGlobal(QCursor::pos());
    if (!rect().contains(inside))
        setHovered(false, false);
    QWidget::leaveEvent(event);
}

void NoteHeaderWidget::mousePressEvent(QMouseEvent* event)
{
    const auto hooks = _node->hooks();
    const QPointF at = event->position();
    event->accept(); // clicks on empty header space stay in the header
    if (foldToggleRect().adjusted(-4, -4, 4, 4).contains(at)) {
        if (hooks && hooks->onHeaderMetaPinnedChanged)
            hooks->onHeaderMetaPinnedChanged();
        return;
    }
    const QRectF cover = coverRect();
    const bool hasCover = !_node->data().coverImageId.value_or(QString()).isEmpty();
    if (cover.contains(at) && (hasCover || isMetadataShown())) {
        setHovered(true, true);
        for (const auto& [label, rect] : coverButtons())
            if (rect.contains(at)) {
                runCoverButton(label);
                return;
            }
        if (hooks && hooks->onCoverImagePick)
            hooks->onCoverImagePick();
        return;
    }
    if (!isMetadataShown())
        return;
    if (overflowChipRect().contains(at)) {
        _tagsExpanded = true;
        setToolTip({});
        update();
        return;
    }
    bool onTags = addTagRect().contains(at);
    for (const auto& chip : tagChips())
        onTags = onTags || chip.second.contains(at);
    if (onTags && hooks && hooks->onTagsClicked)
        hooks->onTagsClicked();
}

} // namespace zn
