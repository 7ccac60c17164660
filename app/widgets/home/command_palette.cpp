#include "widgets/home/command_palette.h"

#include "core/home/command_search.h"
#include "l10n/s.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zn {
namespace {

constexpr int kRowHeight = 56;
constexpr int kIdRole = Qt::UserRole + 1;
constexpr int kResultIndexRole = Qt::UserRole + 2;

bool isDarkPalette(const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; }

} // namespace

CommandPaletteDialog::CommandPaletteDialog(CommandRegistry& registry, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
    , _registry(registry)
{
    setObjectName(QStringLiteral("CommandPalette"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    setFixedSize(560, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find")).pixmap(18, 18));
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("CommandPaletteSearch"));
    _search->setFrame(false);
    _search->setPlaceholderText(
        S::tr(QStringLiteral("Search commands, settings, or help..."), QStringLiteral("搜索命令、设置或帮助...")));
    auto* esc = new QLabel(QStringLiteral("ESC"), this);
    esc->setObjectName(QStringLiteral("KeyCap"));
    row->addWidget(icon);
    row->addWidget(_search, 1);
    row->addWidget(esc);
    layout->addLayout(row);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("CommandPaletteList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setIconSize(QSize(20, 20));
    layout->addWidget(_list, 1);
    _empty = new QLabel(S::tr(QStringLiteral("No matching commands found"), QStringLiteral("没有找到匹配的命令")), this);
    _empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(_empty, 1);

    connect(_search, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QString id = item->data(kIdRole).toString();
        if (!id.isEmpty() && _registry.hasHandler(id))
            run(id);
    });
    _search->installEventFilter(this);
    reload();
}

void CommandPaletteDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { _search->setFocus(Qt::OtherFocusReason); });
}

void CommandPaletteDialog::reload()
{
    const QString text = _search->text().trimmed();
    _recent = _registry.recentCommands();
    if (!text.isEmpty()) {
        _showRecent = false;
        _results = rankCommands(_registry.allCommands(), text, commandDisplayLabel);
    } else {
        _results = _registry.allCommands();
        _showRecent = !_recent.empty();
    }
    _selected = 0;
    rebuildList();
}

void CommandPaletteDialog::rebuildList()
{
    _list->clear();
    _empty->setVisible(_results.empty());
    _list->setVisible(!_results.empty());
    if (_results.empty())
        return;
    const QPalette pal = palette();
    QColor highlight = pal.color(QPalette::Highlight);
    highlight.setAlphaF(isDarkPalette(pal) ? 0.20f : 0.10f);
    const QString selectedId = _results[static_cast<size_t>(_selected)].id;

    auto addHeader = [this](const QString& text, const QString& iconName) {
        auto* header = new QListWidgetItem(QIcon::fromTheme(iconName), text, _list);
        header->setFlags(Qt::NoItemFlags);
        QFont f = header->font();
        f.setBold(true);
        header->setFont(f);
    };
    auto addTile = [&](const CommandDef& def, int resultIndex) {
        QString text = commandDisplayLabel(def);
        if (const auto shortcut = def.formattedShortcut())
            text += QStringLiteral("    ") + *shortcut;
        auto* item = new QListWidgetItem(QIcon::fromTheme(def.icon), text, _list);
        item->setData(kIdRole, def.id);
        item->setData(kResultIndexRole, resultIndex);
        item->setSizeHint(QSize(0, kRowHeight));
        const bool active = _registry.hasHandler(def.id);
        if (!active) {
            item->setFlags(Qt::NoItemFlags);
            QColor dim = pal.color(QPalette::Text);
            dim.setAlphaF(0.4f);
            item->setForeground(dim);
        }
        if (def.id == selectedId) {
            item->setBackground(highlight);
            QFont f = item->font();
            f.setWeight(QFont::Medium);
            item->setFont(f);
        }
    };
    if (_showRecent) {
        addHeader(S::tr(QStringLiteral("Recent"), QStringLiteral("最近使用")), QStringLiteral("document-open-recent"));
        for (const CommandDef& def : _recent)
            addTile(def, -1);
        addHeader(S::tr(QStringLiteral("All Commands"), QStringLiteral("所有命令")), QStringLiteral("view-grid"));
    }
    for (size_t i = 0; i < _results.size(); ++i)
        addTile(_results[i], static_cast<int>(i));
}

void CommandPaletteDialog::moveSelection(int delta)
{
    if (_results.empty())
        return;
    const int next = std::clamp(_selected + delta, 0, static_cast<int>(_results.size()) - 1);
    if (next == _selected)
        return;
    _selected = next;
    rebuildList();
    for (int row = 0; row < _list->count(); ++row) {
        if (_list->item(row)->data(kResultIndexRole).toInt() == _selected
            && _list->item(row)->data(kResultIndexRole).isValid()) {
            _list->scrollToItem(_list->item(row));
            break;
        }
    }
}

void CommandPaletteDialog::run(const QString& id)
{
    CommandRegistry* registry = &_registry;
    close();
    QTimer::singleShot(0, qApp, [registry, id] { registry->execute(id); });
}

bool CommandPaletteDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _search || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        moveSelection(-1);
        return true;
    case Qt::Key_Down:
        moveSelection(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (_selected >= 0 && _selected < static_cast<int>(_results.size())) {
            const QString id = _results[static_cast<size_t>(_selected)].id;
            if (_registry.hasHandler(id))
                run(id);
            else
                close(); // a dimmed command closes the palette and runs nothing
        }
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

CommandPaletteDialog* showCommandPalette(QWidget* parent, CommandRegistry& registry)
{
    auto* dialog = new CommandPaletteDialog(registry, parent);
    if (parent) {
        const QRect area = parent->window()->geometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    }
    dialog->show();
    return dialog;
}

} // namespace zn
