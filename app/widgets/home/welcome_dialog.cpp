#include "widgets/home/welcome_dialog.h"

#include "l10n/s.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zn {
namespace {

struct Pair {
    const char* en;
    const char* zh;
};

QString text(const Pair& p) { return S::tr(QString::fromUtf8(p.en), QString::fromUtf8(p.zh)); }

QLabel* welcomeIcon(const QString& name, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QIcon::fromTheme(name).pixmap(size, size));
    label->setFixedWidth(size + 4);
    return label;
}

// A page: icon, title, subtitle, then `body`, scrolling on its own.
QWidget* page(const QString& icon, const Pair& title, const Pair& subtitle, QWidget* body)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* head = new QHBoxLayout;
    head->addWidget(welcomeIcon(icon, 22, content));
    auto* titleLabel = new QLabel(text(title), content);
    QFont f = titleLabel->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    titleLabel->setFont(f);
    head->addWidget(titleLabel, 1);
    layout->addLayout(head);
    auto* sub = new QLabel(text(subtitle), content);
    sub->setWordWrap(true);
    sub->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(sub);
    body->setParent(content);
    layout->addWidget(body);
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget* shortcutsBody()
{
    struct Row {
        const char* icon;
        Pair label;
        const char* keys;
    };
    static const Row rows[] = {
        {"list-add", {"New note", "新建笔记"}, "Ctrl+N"},
        {"edit-find", {"Search notes", "搜索笔记"}, "Ctrl+P"},
        {"insert-link", {"Insert Wikilink", "插入双链"}, "Ctrl+K"},
        {"utilities-terminal", {"Command palette", "命令面板"}, "Ctrl+Shift+P"},
        {"edit-find-replace", {"Find & Replace", "搜索替换"}, "Ctrl+F"},
        {"input-keyboard", {"Keyboard shortcuts", "快捷键速查"}, "F1"},
        {"document-save", {"Save", "保存"}, "Ctrl+S"},
        {"folder-open", {"Switch vault", "切换笔记库"}, "Ctrl+O"},
    };
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    int r = 0;
    for (const Row& row : rows) {
        grid->addWidget(welcomeIcon(QString::fromLatin1(row.icon), 18, body), r, 0);
        grid->addWidget(new QLabel(text(row.label), body), r, 1);
        auto* cap = new QLabel(QString::fromLatin1(row.keys), body);
        cap->setObjectName(QStringLiteral("KeyCap"));
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        cap->setFont(mono);
        cap->setStyleSheet(QStringLiteral("QLabel#KeyCap { border: 1px solid palette(mid); border-radius: 4px;"
                                          " padding: 1px 6px; background: palette(base); }"));
        grid->addWidget(cap, r, 2, Qt::AlignRight);
        ++r;
    }
    grid->setColumnStretch(1, 1);
    return body;
}

QWidget* featuresBody()
{
    static const std::pair<const char*, Pair> chips[] = {
        {"tools-wizard", {"AI Writing Assistant", "AI 写作助手"}},
        {"network-server", {"AI Agent API", "AI Agent API"}},
        {"preferences-system", {"AI Tool Calling", "AI 工具调用"}},
        {"view-grid", {"25+ AI Templates", "AI 25+ 专业模板"}},
        {"help-faq", {"RAG Knowledge Q&A", "RAG 知识问答"}},
        {"tools-wizard", {"AI Knowledge Organizer", "AI 知识组织"}},
        {"insert-link", {"Bidirectional Links", "双向链接"}},
        {"network-workgroup", {"Knowledge Graph", "知识图谱"}},
        {"applications-graphics", {"Whiteboard", "白板"}},
        {"object-locked", {"End-to-End Encryption", "端到端加密"}},
        {"accessories-calculator", {"Math Equations", "数学公式"}},
        {"view-list-tree", {"Mermaid Diagrams", "Mermaid 图表"}},
        {"document-open-recent", {"Note History", "笔记历史"}},
        {"appointment-new", {"Reminders", "提醒系统"}},
        {"view-fullscreen", {"Collapsible Blocks", "折叠块"}},
    };
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setSpacing(8);
    int i = 0;
    for (const auto& [icon, label] : chips) {
        auto* chip = new QLabel(text(label), body);
        chip->setObjectName(QStringLiteral("FeatureChip"));
        chip->setStyleSheet(QStringLiteral("QLabel#FeatureChip { border: 1px solid palette(midlight);"
                                           " border-radius: 10px; padding: 4px 10px; }"));
        grid->addWidget(chip, i / 2, i % 2);
        ++i;
    }
    return body;
}

QWidget* tipsBody()
{
    static const Pair tips[] = {
        {"Press Ctrl+Shift+P to open the command palette for quick access to any action",
         "按 Ctrl+Shift+P 打开命令面板，快速执行任何操作"},
        {"Type [[ to create bidirectional links between your notes", "输入 [[ 创建双向链接，连接您的知识"},
        {"Press Ctrl+F to open Find & Replace and quickly locate content", "按 Ctrl+F 打开搜索替换，快速定位笔记内容"},
        {"Press Ctrl+, to open settings and customize your experience", "按 Ctrl+, 打开设置，自定义您的编辑体验"},
    };
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    int n = 0;
    for (const Pair& tip : tips) {
        auto* number = new QLabel(QString::number(n + 1), body);
        number->setObjectName(QStringLiteral("TipNumber"));
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(22, 22);
        number->setStyleSheet(QStringLiteral("QLabel#TipNumber { border-radius: 11px; background: palette(highlight);"
                                             " color: palette(highlighted-text); }"));
        auto* tipLabel = new QLabel(text(tip), body);
        tipLabel->setWordWrap(true);
        grid->addWidget(number, n, 0, Qt::AlignTop);
        grid->addWidget(tipLabel, n, 1);
        ++n;
    }
    grid->setColumnStretch(1, 1);
    return body;
}

} // namespace

WelcomeDialog::WelcomeDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WelcomeDialog"));
    setWindowTitle(text({"Welcome to Zindle Notes", "欢迎使用 Zindle Notes"}));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    const bool wide = !parent || parent->window()->width() >= 600;
    if (wide)
        setMaximumSize(520, 480);
    resize(520, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("WelcomeHeader"));
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::AlternateBase);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(welcomeIcon(QStringLiteral("face-smile"), 32, header));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(text({"Welcome to Zindle Notes", "欢迎使用 Zindle Notes"}), header);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    titles->addWidget(title);
    titles->addWidget(new QLabel(text({"Simple · Secure · Smart", "简单 · 安心 · Auren"}), header));
    headerLayout->addLayout(titles, 1);
    layout->addWidget(header);

    _pages = new QStackedWidget(this);
    _pages->addWidget(page(QStringLiteral("input-keyboard"), {"Essential Shortcuts", "核心快捷键"},
                           {"Master these shortcuts to supercharge your productivity", "掌握这些快捷键，让您的效率飞起来"},
                           shortcutsBody()));
    _pages->addWidget(page(QStringLiteral("starred"), {"Key Features", "核心功能"},
                           {"Zindle Notes is designed for power users", "Zindle Notes 专为专业用户设计"}, featuresBody()));
    _pages->addWidget(page(QStringLiteral("help-hint"), {"Pro Tips", "使用技巧"},
                           {"A few tips to help you work more efficiently", "几个让您更高效的小技巧"}, tipsBody()));
    layout->addWidget(_pages, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 0, 16, 0);
    for (auto*& dot : _dots) {
        dot = new QLabel(QStringLiteral("●"), this);
        footer->addWidget(dot);
    }
    footer->addStretch(1);
    _previous = new QPushButton(text({"Previous", "上一步"}), this);
    _previous->setFlat(true);
    _next = new QPushButton(this);
    _next->setDefault(true);
    footer->addWidget(_previous);
    footer->addWidget(_next);
    layout->addLayout(footer);

    connect(_previous, &QPushButton::clicked, this, [this] {
        if (currentPage() > 0)
            setCurrentPage(currentPage() - 1);
    });
    connect(_next, &QPushButton::clicked, this, [this] {
        if (currentPage() < 2)
            setCurrentPage(currentPage() + 1);
        else
            accept();
    });
    connect(_pages, &QStackedWidget::currentChanged, this, [this] { updateFooter(); });
    updateFooter();
}

int WelcomeDialog::currentPage() const { return _pages->currentIndex(); }

void WelcomeDialog::setCurrentPage(int page) { _pages->setCurrentIndex(std::clamp(page, 0, 2)); }

void WelcomeDialog::updateFooter()
{
    const int current = currentPage();
    for (int i = 0; i < 3; ++i)
        _dots[i]->setForegroundRole(i == current ? QPalette::Highlight : QPalette::Mid);
    _previous->setVisible(current > 0);
    _next->setText(current < 2 ? text({"Next", "下一步"}) : text({"Get Started", "开始使用"}));
}

WelcomeDialog* showWelcomeDialog(QWidget* parent)
{
    auto* dialog = new WelcomeDialog(parent);
    dialog->open();
    return dialog;
}

} // namespace zn
