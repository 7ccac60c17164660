#include "widgets/home/shortcut_cheatsheet.h"

#include "core/home/command_search.h"
#include "l10n/s.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {
namespace {

constexpr CommandCategory kCategories[] = {
    CommandCategory::file,     CommandCategory::edit, CommandCategory::format, CommandCategory::insert,
    CommandCategory::navigate, CommandCategory::view, CommandCategory::tag,    CommandCategory::vault,
    CommandCategory::help,
};

QString categoryIcon(CommandCategory c)
{
    switch (c) {
    case CommandCategory::file:
        return QStringLiteral("text-x-generic");
    case CommandCategory::edit:
        return QStringLiteral("document-edit");
    case CommandCategory::format:
        return QStringLiteral("format-text-bold");
    case CommandCategory::insert:
        return QStringLiteral("list-add");
    case CommandCategory::navigate:
        return QStringLiteral("go-jump");
    case CommandCategory::view:
        return QStringLiteral("view-visible");
    case CommandCategory::tag:
        return QStringLiteral("tag");
    case CommandCategory::vault:
        return QStringLiteral("folder");
    case CommandCategory::help:
        break;
    }
    return QStringLiteral("help-contents");
}

std::optional<KeyActivator> shortcutFor(const CommandDef& def, bool mac)
{
    if (mac && def.macShortcut)
        return def.macShortcut;
    return def.shortcut;
}

QString shortcutText(const CommandDef& def, bool mac)
{
    if (mac && def.macShortcut)
        return def.formatShortcut(true).value_or(QString());
    if (mac) {
        // Only a default shortcut: shown with the same keys in the Mac notation.
        CommandDef copy = def;
        copy.macShortcut = def.shortcut;
        return copy.formatShortcut(true).value_or(QString());
    }
    return def.formatShortcut(false).value_or(QString());
}

QLabel* keyCap(const QString& text, bool spaced, QWidget* parent)
{
    auto* cap = new QLabel(text, parent);
    cap->setObjectName(QStringLiteral("KeyCap"));
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(cap->font().pointSizeF() * 0.9);
    if (spaced)
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    cap->setFont(f);
    cap->setStyleSheet(QStringLiteral("QLabel#KeyCap { border: 1px solid palette(mid); border-radius: 4px;"
                                      " padding: 1px 5px; background: palette(base); }"));
    return cap;
}

} // namespace

QString categoryLabel(CommandCategory category)
{
    switch (category) {
    case CommandCategory::file:
        return S::tr(QStringLiteral("File"), QStringLiteral("文件"));
    case CommandCategory::edit:
        return S::tr(QStringLiteral("Edit"), QStringLiteral("编辑"));
    case CommandCategory::format:
        return S::tr(QStringLiteral("Format"), QStringLiteral("格式"));
    case CommandCategory::insert:
        return S::tr(QStringLiteral("Insert"), QStringLiteral("插入"));
    case CommandCategory::navigate:
        return S::tr(QStringLiteral("Navigate"), QStringLiteral("导航"));
    case CommandCategory::view:
        return S::tr(QStringLiteral("View"), QStringLiteral("视图"));
    case CommandCategory::tag:
        return S::tr(QStringLiteral("Tags"), QStringLiteral("标签"));
    case CommandCategory::vault:
        return S::tr(QStringLiteral("Vault"), QStringLiteral("笔记库"));
    case CommandCategory::help:
        break;
    }
    return S::tr(QStringLiteral("Help"), QStringLiteral("帮助"));
}

std::vector<CommandDef> cheatsheetRows(const CommandRegistry& registry, CommandCategory category,
                                       const QString& query, bool mac)
{
    std::vector<CommandDef> rows;
    const QString q = query.toLower();
    for (const CommandDef& def : registry.byCategory(category)) {
        if (!shortcutFor(def, mac))
            continue;
        if (!q.isEmpty()) {
            bool hit = commandDisplayLabel(def).toLower().contains(q) || shortcutText(def, mac).toLower().contains(q);
            for (const QString& keyword : def.keywords)
                hit = hit || keyword.toLower().contains(q);
            if (!hit)
                continue;
        }
        rows.push_back(def);
    }
    return rows;
}

ShortcutCheatsheetDialog::ShortcutCheatsheetDialog(const CommandRegistry& registry, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , _registry(registry)
{
    setObjectName(QStringLiteral("ShortcutCheatsheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    for (CommandCategory c : kCategories)
        _expanded[c] = true;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("input-keyboard")).pixmap(20, 20));
    auto* title = new QLabel(S::tr(QStringLiteral("Keyboard Shortcuts"), QStringLiteral("快捷键速查")), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    _win = new QToolButton(this);
    _win->setText(QStringLiteral("Win"));
    _win->setCheckable(true);
    _mac = new QToolButton(this);
    _mac->setText(QStringLiteral("Mac"));
    _mac->setCheckable(true);
    auto* close = new QToolButton(this);
    close->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("ESC"));
    close->setAutoRaise(true);
    header->addWidget(icon);
    header->addWidget(title, 1);
    header->addWidget(_win);
    header->addWidget(_mac);
    header->addWidget(close);
    layout->addLayout(header);

    _search = new QLineEdit(this);
    _search->setClearButtonEnabled(true);
    _search->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
    _search->setPlaceholderText(S::tr(QStringLiteral("Search shortcuts..."), QStringLiteral("搜索快捷键...")));
    layout->addWidget(_search);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _listHost = new QWidget(scroll);
    _listLayout = new QVBoxLayout(_listHost);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(_listHost);
    layout->addWidget(scroll, 1);
    _empty = new QLabel(S::tr(QStringLiteral("No matching shortcuts found"), QStringLiteral("没有找到匹配的快捷键")), this);
    _empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(_empty);

    connect(_win, &QToolButton::clicked, this, [this] {
        _macFlag = false;
        rebuild();
    });
    connect(_mac, &QToolButton::clicked, this, [this] {
        _macFlag = true;
        rebuild();
    });
    connect(close, &QToolButton::clicked, this, &QDialog::close);
    connect(_search, &QLineEdit::textChanged, this, [this] { rebuild(); });

    int height = 560;
    if (parent)
        height = std::min(height, static_cast<int>(parent->window()->height() * 0.75));
    resize(520, std::max(240, height));
    rebuild();
}

void ShortcutCheatsheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { _search->setFocus(Qt::OtherFocusReason); });
}

void ShortcutCheatsheetDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

QToolButton* ShortcutCheatsheetDialog::sectionHeader(CommandCategory category) const
{
    const auto it = _headers.find(category);
    return it == _headers.end() ? nullptr : it->second;
}

QStringList ShortcutCheatsheetDialog::shownRows(CommandCategory category) const
{
    const auto it = _rows.find(category);
    return it == _rows.end() ? QStringList{} : it->second;
}

void ShortcutCheatsheetDialog::rebuild()
{
    _win->setChecked(!_macFlag);
    _mac->setChecked(_macFlag);
    _headers.clear();
    _rows.clear();
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bool any = false;
    for (CommandCategory category : kCategories) {
        const std::vector<CommandDef> rows = cheatsheetRows(_registry, category, _search->text(), _macFlag);
        if (rows.empty())
            continue;
        any = true;
        const bool expanded = _expanded[category];
        auto* header = new QToolButton(_listHost);
        header->setObjectName(QStringLiteral("CheatsheetSection"));
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        header->setAutoRaise(true);
        header->setText(QStringLiteral("%1    %2").arg(categoryLabel(category)).arg(rows.size()));
        header->setIcon(QIcon::fromTheme(categoryIcon(category)));
        connect(header, &QToolButton::clicked, this, [this, category] {
            _expanded[category] = !_expanded[category];
            QTimer::singleShot(0, this, [this] { rebuild(); }); // not while the header's click runs
        });
        _headers[category] = header;
        _listLayout->addWidget(header);
        if (!expanded)
            continue;
        auto* box = new QFrame(_listHost);
        box->setObjectName(QStringLiteral("CheatsheetBox"));
        box->setFrameShape(QFrame::StyledPanel);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setSpacing(0);
        QStringList texts;
        for (size_t i = 0; i < rows.size(); ++i) {
            const CommandDef& def = rows[i];
            if (i > 0) {
                auto* divider = new QFrame(box);
                divider->setFrameShape(QFrame::HLine);
                boxLayout->addWidget(divider);
            }
            auto* row = new QWidget(box);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(4, 4, 4, 4);
            auto* keys = new QWidget(row);
            keys->setFixedWidth(120);
            auto* keysLayout = new QHBoxLayout(keys);
            keysLayout->setContentsMargins(0, 0, 0, 0);
            keysLayout->setSpacing(4);
            const QString text = shortcutText(def, _macFlag);
            if (_macFlag) {
                keysLayout->addWidget(keyCap(text, true, keys));
            } else {
                for (const QString& part : text.split(QLatin1Char('+')))
                    keysLayout->addWidget(keyCap(part.isEmpty() ? QStringLiteral("+") : part, false, keys));
            }
            keysLayout->addStretch(1);
            const QString label = commandDisplayLabel(def);
            rowLayout->addWidget(keys);
            rowLayout->addWidget(new QLabel(label, row), 1);
            boxLayout->addWidget(row);
            texts << text + QStringLiteral("  ") + label;
        }
        _rows[category] = texts;
        _listLayout->addWidget(box);
    }
    _listLayout->addStretch(1);
    _empty->setVisible(!any);
}

ShortcutCheatsheetDialog* showShortcutCheatsheet(QWidget* parent, const CommandRegistry& registry)
{
    auto* dialog = new ShortcutCheatsheetDialog(registry, parent);
    if (parent) {
        const QRect area = parent->window()->geometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->show();
    return dialog;
}

} // namespace zn
