#include "widgets/library/welcome_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace zn {
namespace {

constexpr int kWelcomeRecentMax = 5;

QLabel* welcomeStat(const QString& label, int count, QWidget* parent)
{
    auto* l = new QLabel(QStringLiteral("<b>%1</b>  %2").arg(count).arg(label.toHtmlEscaped()), parent);
    l->setTextFormat(Qt::RichText);
    return l;
}

} // namespace

WelcomePanel::WelcomePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("libraryWelcomePanel"));
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    rebuild();
}

QString WelcomePanel::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

QString WelcomePanel::greeting(int hour, bool chinese)
{
    if (hour < 5 || hour >= 22)
        return chinese ? QStringLiteral("夜深了") : QStringLiteral("Good night");
    if (hour < 12)
        return chinese ? QStringLiteral("早上好") : QStringLiteral("Good morning");
    if (hour < 18)
        return chinese ? QStringLiteral("下午好") : QStringLiteral("Good afternoon");
    return chinese ? QStringLiteral("晚上好") : QStringLiteral("Good evening");
}

void WelcomePanel::setChinese(bool chinese)
{
    if (_chinese == chinese)
        return;
    _chinese = chinese;
    rebuild();
}

void WelcomePanel::setState(int today, int thisWeek, const std::vector<std::pair<QString, QString>>& recent)
{
    if (today == _today && thisWeek == _thisWeek && recent == _recent && _content)
        return;
    _today = today;
    _thisWeek = thisWeek;
    _recent.assign(recent.begin(), recent.begin() + std::min<qsizetype>(kWelcomeRecentMax, qsizetype(recent.size())));
    rebuild();
}

void WelcomePanel::rebuild()
{
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(this);
    layout()->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* hello = new QLabel(greeting(QTime::currentTime().hour(), _chinese), _content);
    hello->setObjectName(QStringLiteral("welcomeGreeting"));
    QFont big = hello->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setWeight(QFont::DemiBold);
    hello->setFont(big);
    top->addWidget(hello, 1);
    auto* fold = new QToolButton(_content);
    fold->setObjectName(QStringLiteral("welcomeCollapse"));
    fold->setAutoRaise(true);
    fold->setText(tr2("Collapse", "收起"));
    connect(fold, &QToolButton::clicked, this, &WelcomePanel::collapseRequested);
    top->addWidget(fold);
    column->addLayout(top);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(16);
    QLabel* today = welcomeStat(tr2("Today", "今天"), _today, _content);
    today->setObjectName(QStringLiteral("welcomeToday"));
    QLabel* week = welcomeStat(tr2("This Week", "本周"), _thisWeek, _content);
    week->setObjectName(QStringLiteral("welcomeThisWeek"));
    stats->addWidget(today);
    stats->addWidget(week);
    stats->addStretch(1);
    column->addLayout(stats);

    if (_recent.empty())
        return;
    auto* heading = new QLabel(tr2("Continue Editing", "继续编辑"), _content);
    heading->setObjectName(QStringLiteral("welcomeContinue"));
    QPalette faint = heading->palette();
    faint.setColor(QPalette::WindowText, faint.color(QPalette::PlaceholderText));
    heading->setPalette(faint);
    column->addWidget(heading);
    for (const auto& [id, title] : _recent) {
        auto* note = new QToolButton(_content);
        note->setObjectName(QStringLiteral("welcomeRecentNote"));
        note->setAutoRaise(true);
        note->setToolButtonStyle(Qt::ToolButtonTextOnly);
        note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString shown = title.trimmed().isEmpty() ? tr2("(Untitled)", "(无标题)") : title.trimmed();
        note->setText(QStringLiteral("• ") + note->fontMetrics().elidedText(shown, Qt::ElideRight, 260));
        note->setToolTip(shown);
        note->setProperty("noteId", id);
        connect(note, &QToolButton::clicked, this, [this, id = id] { Q_EMIT noteActivated(id); });
        column->addWidget(note);
    }
}

} // namespace zn
