#include "widgets/chrome/editor/editor_empty_state.h"
#include "utils/css_color.h"

#include "l10n/s.h"
#include "utils/color_utils.h"
#include "widgets/chrome/menu/chrome_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zn {
namespace {


QLabel* tile(const QString& glyph, int size, int glyphPx, const QColor& fill, const QColor& ink, QWidget* parent)
{
    auto* l = new QLabel(glyph, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(size, size);
    l->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-size: %4px;")
                         .arg(cssHexArgb(fill), cssHexArgb(ink))
                         .arg(size / 4)
                         .arg(glyphPx));
    return l;
}

} // namespace

EditorEmptyState::EditorEmptyState(bool hasVault, bool vaultEmpty, std::function<void()> createNote, QWidget* parent)
    : QWidget(parent), _hasVault(hasVault), _vaultEmpty(vaultEmpty), _createNote(std::move(createNote))
{
    setObjectName(QStringLiteral("editorEmptyState"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(_scroll);
    rebuild();
}

EditorEmptyState::Variant EditorEmptyState::variant() const
{
    if (!_hasVault)
        return Variant::noVault;
    if (_vaultEmpty && _syncing)
        return Variant::syncing;
    if (_vaultEmpty)
        return Variant::firstNote;
    return Variant::selectNote;
}

void EditorEmptyState::setVaultState(bool hasVault, bool vaultEmpty)
{
    _hasVault = hasVault;
    _vaultEmpty = vaultEmpty;
    if (variant() != _shown)
        rebuild();
}

void EditorEmptyState::setSyncing(bool syncing)
{
    _syncing = syncing;
    if (variant() != _shown)
        rebuild();
}

QString EditorEmptyState::titleText() const { return _title ? _title->text() : QString(); }

void EditorEmptyState::rebuild()
{
    _shown = variant();
    _create = nullptr;
    const QPalette pal = palette();
    const QColor ink = pal.color(QPalette::WindowText);
    QColor muted = ink;
    muted.setAlphaF(0.6);
    const QColor primary = pal.color(QPalette::Highlight);
    QColor container = primary;
    container.setAlphaF(0.14);

    auto* page = new QWidget;
    auto* center = new QHBoxLayout(page);
    auto* holder = new QWidget(page);
    auto* col = new QVBoxLayout(holder);
    col->setSpacing(14);
    center->addStretch();
    center->addWidget(holder);
    center->addStretch();
    col->addStretch();
    auto text = [&](const QString& s, int px, const QColor& c, int weight = 400) {
        auto* l = new QLabel(s, holder);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;").arg(cssHexArgb(c)).arg(px).arg(weight));
        col->addWidget(l);
        return l;
    };
    auto hintBox = [&](const QString& glyph, const QString& s) {
        auto* box = new QLabel(glyph + QStringLiteral("  ") + s, holder);
        box->setWordWrap(true);
        QColor fill = ink;
        fill.setAlphaF(0.05);
        box->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 10px 14px; font-size: 12px;")
                               .arg(cssHexArgb(muted), cssHexArgb(fill)));
        col->addWidget(box);
    };

    switch (_shown) {
    case Variant::noVault: {
        holder->setMaximumWidth(400);
        col->addWidget(tile(chromeGlyph(QStringLiteral("lightbulb")), 72, 36, container, primary, holder), 0, Qt::AlignHCenter);
        _title = text(QStringLiteral("Zindle Notes"), 26, ink, 700);
        auto* tagline = text(S::tr(QStringLiteral("Simple · Secure · Smart"), QStringLiteral("简单 · 安心 · Auren")), 14, muted);
        if (S::isZh())
            tagline->setStyleSheet(tagline->styleSheet() + QStringLiteral("letter-spacing: 2px;"));
        tagline->setObjectName(QStringLiteral("tagline"));
        hintBox(chromeGlyph(QStringLiteral("arrow_back")),
                S::tr(QStringLiteral("Create or open a vault from the left panel"), QStringLiteral("请在左侧创建或打开笔记库")));
        break;
    }
    case Variant::syncing: {
        auto* spinner = new QProgressBar(holder);
        spinner->setRange(0, 0); // busy
        spinner->setTextVisible(false);
        spinner->setFixedSize(160, 4);
        col->addWidget(spinner, 0, Qt::AlignHCenter);
        _title = text(S::tr(QStringLiteral("Syncing from cloud..."), QStringLiteral("正在从云端同步...")), 18, ink, 600);
        text(S::tr(QStringLiteral("Your notes are being downloaded and will appear automatically."),
                   QStringLiteral("笔记下载完成后将自动显示，请稍候。")),
             13, muted);
        break;
    }
    case Variant::firstNote: {
        holder->setMaximumWidth(420);
        col->addWidget(tile(chromeGlyph(QStringLiteral("edit_note")), 80, 36, container, primary, holder), 0, Qt::AlignHCenter);
        _title = text(S::tr(QStringLiteral("Start Your First Note"), QStringLiteral("开始你的第一篇笔记")), 20, ink, 700);
        text(S::tr(QStringLiteral("Your vault is ready. Click the button below to create a note\nand begin your knowledge management journey."),
                   QStringLiteral("笔记库已准备就绪，点击下方按钮创建笔记，\n开启你的知识管理之旅。")),
             13, muted);
        _create = new QPushButton(QStringLiteral("+  ") + S::tr(QStringLiteral("Create First Note"), QStringLiteral("创建第一篇笔记")), holder);
        _create->setFixedHeight(52);
        _create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                              " font-size: 15px; font-weight: 600; }")
                                   .arg(cssHexArgb(primary), cssHexArgb(pal.color(QPalette::HighlightedText))));
        col->addWidget(_create);
        hintBox(chromeGlyph(QStringLiteral("lightbulb")),
                S::tr(QStringLiteral("Tip: After creating a note, the editor toolbar will show more features"),
                      QStringLiteral("提示：创建笔记后，编辑器工具栏将显示更多功能")));
        break;
    }
    case Variant::selectNote: {
        holder->setMaximumWidth(380);
        col->addWidget(tile(chromeGlyph(QStringLiteral("touch_app")), 64, 28, container, primary, holder), 0, Qt::AlignHCenter);
        _title = text(S::tr(QStringLiteral("Select a Note"), QStringLiteral("从左侧选择笔记")), 20, ink, 700);
        text(S::tr(QStringLiteral("Click any note in the left panel to start editing"), QStringLiteral("点击左侧笔记列表中的任意笔记开始编辑")),
             13, muted);
        auto* orRow = new QHBoxLayout;
        QColor line = ink;
        line.setAlphaF(0.12);
        for (int i = 0; i < 2; ++i) {
            auto* rule = new QWidget(holder);
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1;").arg(cssHexArgb(line)));
            orRow->addWidget(rule, 1);
            if (i == 0) {
                auto* orLabel = new QLabel(S::tr(QStringLiteral("or"), QStringLiteral("或者")), holder);
                orLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(cssHexArgb(muted)));
                orRow->addWidget(orLabel);
            }
        }
        col->addLayout(orRow);
        _create = new QPushButton(QStringLiteral("+  ") + S::tr(QStringLiteral("New Note"), QStringLiteral("新建笔记")), holder);
        _create->setFixedHeight(44);
        _create->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                              " border-radius: 10px; font-size: 14px; font-weight: 600; }")
                                   .arg(cssHexArgb(primary)));
        col->addWidget(_create);
        break;
    }
    }
    if (_create) {
        _create->setCursor(Qt::PointingHandCursor);
        connect(_create, &QPushButton::clicked, this, [this] {
            if (_createNote)
                _createNote();
        });
    }
    col->addStretch();
    _scroll->setWidget(page);
}

} // namespace zn
