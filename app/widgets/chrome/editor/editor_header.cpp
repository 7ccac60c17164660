#include "widgets/chrome/editor/editor_header.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "utils/color_utils.h"
#include "widgets/chrome/menu/chrome_glyphs.h"
#include "widgets/chrome/menu/frosted_menu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace zn {

EditorHeader::EditorHeader(EditorHeaderConfig config, QWidget* parent) : QWidget(parent), _config(std::move(config))
{
    setObjectName(QStringLiteral("editorHeader"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 4, 12, 4);
    rebuild();
}

EditorHeader::~EditorHeader()
{
    // The title field loses focus while it is torn down: that is no commit.
    if (_titleEdit)
        _titleEdit->removeEventFilter(this);
}

void EditorHeader::setConfig(EditorHeaderConfig config)
{
    _config = std::move(config);
    rebuild();
}

void EditorHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = !window() || window()->width() >= kMinWindowWidth;
    if (_row && _row->isVisibleTo(this) != wide)
        _row->setVisible(wide); // narrow windows show no header
}

QStringList EditorHeader::moreMenuValues() const
{
    QStringList out;
    if (_config.togglePin)
        out << QStringLiteral("pin");
    if (_config.toggleLock)
        out << QStringLiteral("lock");
    if (_config.openReminder)
        out << QStringLiteral("reminder");
    out << QStringLiteral("-") << QStringLiteral("print");
    if (!_config.blockEditorMode)
        out << QStringLiteral("preview");
    return out;
}

void EditorHeader::runMoreAction(const QString& value)
{
    if (value == QLatin1String("pin") && _config.togglePin)
        _config.togglePin();
    else if (value == QLatin1String("lock") && _config.toggleLock)
        _config.toggleLock();
    else if (value == QLatin1String("reminder") && _config.openReminder)
        _config.openReminder();
    else if (value == QLatin1String("print") && _config.print)
        _config.print();
    else if (value == QLatin1String("preview") && _config.setPreview)
        _config.setPreview(!_config.previewShown);
}

void EditorHeader::openMoreMenu()
{
    const bool pinned = _config.note && _config.note->meta.pinned;
    const bool locked = _config.note && _config.note->meta.hasNp;
    QList<FrostedMenuEntry> entries;
    for (const QString& v : moreMenuValues()) {
        if (v == QLatin1String("-"))
            entries << FrostedMenuEntry::divider();
        else if (v == QLatin1String("pin"))
            entries << FrostedMenuEntry::item(v, pinned ? S::tr(QStringLiteral("Unpin Note"), QStringLiteral("取消置顶")) : S::tr(QStringLiteral("Pin Note"), QStringLiteral("置顶笔记")),
                                              QStringLiteral("push_pin"));
        else if (v == QLatin1String("lock"))
            entries << FrostedMenuEntry::item(v, locked ? S::tr(QStringLiteral("Unlock Note"), QStringLiteral("解锁笔记")) : S::tr(QStringLiteral("Lock Note"), QStringLiteral("锁定笔记")),
                                              QStringLiteral("lock"));
        else if (v == QLatin1String("reminder"))
            entries << FrostedMenuEntry::item(v, _config.hasReminder ? S::tr(QStringLiteral("Edit reminder"), QStringLiteral("编辑提醒")) : S::tr(QStringLiteral("Remind me..."), QStringLiteral("提醒我...")),
                                              _config.hasReminder ? QStringLiteral("alarm_on") : QStringLiteral("alarm"));
        else if (v == QLatin1String("print"))
            entries << FrostedMenuEntry::item(v, S::tr(QStringLiteral("Print Note"), QStringLiteral("打印笔记")), QStringLiteral("file_download"));
        else if (v == QLatin1String("preview"))
            entries << FrostedMenuEntry::item(v, _config.previewShown ? S::tr(QStringLiteral("Return to Edit"), QStringLiteral("返回编辑")) : S::tr(QStringLiteral("Preview Mode"), QStringLiteral("预览模式")),
                                              QStringLiteral("edit_note"));
    }
    QPointer<EditorHeader> self(this);
    showFrostedMenu(_more, entries, {}, [self](std::optional<QVariant> v) {
        if (self && v)
            self->runMoreAction(v->toString());
    });
}

bool EditorHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _right && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const bool hover = event->type() == QEvent::Enter;
        if (hover != _hover && _pin) {
            _hover = hover;
            const bool pinned = _config.note && _config.note->meta.pinned;
            _pin->setVisible(pinned || (_hover && _config.togglePin));
        }
    }
    if (watched == _titleLabel && event->type() == QEvent::MouseButtonRelease && _config.startTitleEdit) {
        _config.startTitleEdit(); // a click on the title starts editing in place
        return true;
    }
    if (watched == _titleEdit && event->type() == QEvent::FocusOut && _config.editingTitle && _config.commitTitle)
        _config.commitTitle(false);
    return QWidget::eventFilter(watched, event);
}

void EditorHeader::rebuild()
{
    if (_titleEdit)
        _titleEdit->removeEventFilter(this); // replacing the field is no commit
    delete _row;
    _tagChips.clear();
    auto* outer = static_cast<QHBoxLayout*>(layout());
    _row = new QWidget(this);
    outer->addWidget(_row);
    auto* row = new QHBoxLayout(_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool dark = KXluminance(palette().color(QPalette::Window).rgba()) < 0.5;
    const quint32 ink = dark ? KXwithOpacity(0xFFFFFFFFu, 0.75) : KXwithOpacity(0xFF000000u, 0.65);
    const NoteEntry* note = _config.note.get();
    const QString title = note ? note->title().trimmed() : QString();
    auto toolButton = [&](const QString& text, const QString& tip, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setText(text);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-size: 13px; }").arg(cssHexArgb(ink)));
        return b;
    };

    // Title: read or edit mode.
    _titleLabel = nullptr;
    _titleEdit = nullptr;
    if (_config.editingTitle) {
        _titleEdit = new QLineEdit(_row);
        _titleEdit->setText(note ? note->title() : QString());
        _titleEdit->setPlaceholderText(S::tr(QStringLiteral("Untitled Note"), QStringLiteral("未命名笔记")));
        _titleEdit->setFrame(false);
        _titleEdit->setMinimumWidth(200);
        _titleEdit->setMaximumWidth(260);
        _titleEdit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; font-size: 13pt; font-weight: 600; }").arg(cssHexArgb(ink)));
        _titleEdit->installEventFilter(this);
        connect(_titleEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (_config.titleChanged)
                _config.titleChanged(t);
        });
        connect(_titleEdit, &QLineEdit::returnPressed, this, [this] {
            if (_config.commitTitle)
                _config.commitTitle(true);
        });
        row->addWidget(_titleEdit);
        _titleEdit->setFocus();
    } else {
        _titleLabel = new QLabel(_row);
        _titleLabel->setObjectName(QStringLiteral("headerTitle"));
        _titleLabel->setMinimumWidth(200);
        _titleLabel->setMaximumWidth(260);
        _titleLabel->setCursor(Qt::IBeamCursor);
        const bool empty = title.isEmpty();
        const QString shown = empty ? S::tr(QStringLiteral("Untitled Note"), QStringLiteral("未命名笔记")) : title;
        _titleLabel->setText(_titleLabel->fontMetrics().elidedText(shown, Qt::ElideRight, 260));
        _titleLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 13pt; font-weight: 600;")
                                       .arg(cssHexArgb(empty ? KXwithOpacity(ink, 0.4) : ink)));
        _titleLabel->setToolTip(empty ? S::tr(QStringLiteral("Click to edit"), QStringLiteral("点击编辑"))
                                      : S::tr(QStringLiteral("View title"), QStringLiteral("查看标题")) + QStringLiteral(": ") + title);
        _titleLabel->installEventFilter(this);
        row->addWidget(_titleLabel);
    }

    _backlinks = nullptr;
    if (_config.backlinkCount > 0) {
        const QString tip = QString::number(_config.backlinkCount) +
                            S::tr(QStringLiteral(" notes reference this page"), QStringLiteral(" 篇笔记引用了此页"));
        _backlinks = toolButton(QStringLiteral("↙ %1").arg(_config.backlinkCount), tip, _row);
        _backlinks->setObjectName(QStringLiteral("backlinkCounter"));
        connect(_backlinks, &QToolButton::clicked, this, [this] {
            if (_config.openBacklinks)
                _config.openBacklinks();
        });
        row->addWidget(_backlinks);
    }

    // Tags: the first two as chips, then "+N" for the rest; "Add Tag" without any.
    const QStringList tags = note ? note->meta.deriveTagsFromV2() : QStringList();
    auto editTags = [this] {
        if (_config.editTags)
            _config.editTags();
    };
    if (tags.isEmpty()) {
        auto* add = toolButton(chromeGlyph(QStringLiteral("tag")), S::tr(QStringLiteral("Add Tag"), QStringLiteral("添加标签")), _row);
        add->setObjectName(QStringLiteral("addTag"));
        connect(add, &QToolButton::clicked, this, editTags);
        row->addWidget(add);
    } else {
        for (int i = 0; i < std::min<int>(2, int(tags.size())); ++i) {
            const quint32 dot = _config.tagColor ? _config.tagColor(tags[i]) : 0xFF9E9E9Eu;
            auto* chip = toolButton(QStringLiteral("● ") + tags[i], tags[i], _row);
            chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; font-size: 9pt; }")
                                    .arg(cssHexArgb(KXalphaBlend(KXwithOpacity(dot, 0.5), ink))));
            connect(chip, &QToolButton::clicked, this, editTags);
            _tagChips << chip;
            row->addWidget(chip);
        }
        if (tags.size() > 2) {
            auto* more = toolButton(QStringLiteral("+%1").arg(tags.size() - 2), tags.mid(2).join(QStringLiteral(", ")), _row);
            more->setStyleSheet(more->styleSheet() + QStringLiteral("QToolButton { font-size: 9pt; font-weight: 700; }"));
            connect(more, &QToolButton::clicked, this, editTags);
            _tagChips << more;
            row->addWidget(more);
        }
    }
    row->addStretch(1);

    // Right cluster: lock badge, created date, pin, more.
    _right = new QWidget(_row);
    _right->setAttribute(Qt::WA_Hover);
    _right->installEventFilter(this);
    auto* rl = new QHBoxLayout(_right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(4);
    if (note && note->meta.hasNp) {
        auto* lock = toolButton(chromeGlyph(QStringLiteral("lock")),
                                S::tr(QStringLiteral("Note password set (tap to unlock)\nAI features are unavailable here — its content is never sent to the AI"),
                                      QStringLiteral("已设笔记密码（点击解锁）\nAI 功能对本篇不可用 —— 正文不会送给 AI")),
                                _right);
        connect(lock, &QToolButton::clicked, this, [this] {
            if (_config.toggleLock)
                _config.toggleLock();
        });
        rl->addWidget(lock);
    }
    QString date;
    if (note) {
        const auto created = note->meta.created();
        const QDateTime when = created ? *created : note->updated();
        date = when.toLocalTime().toString(QStringLiteral("MM/dd/yyyy"));
    }
    QString createdTip = S::tr(QStringLiteral("Created at: "), QStringLiteral("创建于：")) + date;
    if (_config.pickCreatedDate)
        createdTip += S::tr(QStringLiteral("\nClick to modify"), QStringLiteral("\n点击修改"));
    _created = toolButton(chromeGlyph(QStringLiteral("calendar_today")), createdTip, _right);
    connect(_created, &QToolButton::clicked, this, [this] {
        if (_config.pickCreatedDate)
            _config.pickCreatedDate();
    });
    rl->addWidget(_created);
    const bool pinned = note && note->meta.pinned;
    _pin = toolButton(chromeGlyph(QStringLiteral("push_pin")),
                      pinned ? S::tr(QStringLiteral("Unpin Note"), QStringLiteral("取消置顶")) : S::tr(QStringLiteral("Pin Note"), QStringLiteral("置顶笔记")), _right);
    _pin->setEnabled(bool(_config.togglePin));
    _pin->setVisible(pinned || (_hover && _config.togglePin));
    connect(_pin, &QToolButton::clicked, this, [this] {
        if (_config.togglePin)
            _config.togglePin();
    });
    rl->addWidget(_pin);
    _more = toolButton(chromeGlyph(QStringLiteral("keyboard_control")), S::tr(QStringLiteral("More Actions"), QStringLiteral("更多操作")), _right);
    connect(_more, &QToolButton::clicked, this, &EditorHeader::openMoreMenu);
    rl->addWidget(_more);
    row->addWidget(_right);
    _row->setVisible(!window() || window() == this || window()->width() >= kMinWindowWidth);
}

} // namespace zn
