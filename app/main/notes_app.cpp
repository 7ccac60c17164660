#include "main/notes_app.h"

#include "l10n/s.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace zn {

NotesApp::NotesApp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NotesApp"));
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _home = new QWidget(this);
    _home->setObjectName(QStringLiteral("HomeScreen"));
    _home->setAutoFillBackground(true);
    auto* homeLayout = new QVBoxLayout(_home);
    homeLayout->addStretch(2);
    _title = new QLabel(QStringLiteral("Zindle Notes"), _home);
    _title->setAlignment(Qt::AlignCenter);
    QFont titleFont = _title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.4);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _subtitle = new QLabel(S::tr(QStringLiteral("Open or create a vault to begin."),
                                 QStringLiteral("打开或创建一个保险库以开始。")),
                           _home);
    _subtitle->setAlignment(Qt::AlignCenter);
    homeLayout->addWidget(_title);
    homeLayout->addWidget(_subtitle);
    homeLayout->addStretch(3);
    layout->addWidget(_home);

    rebuildAppearance();
}

bool NotesApp::isDark() const
{
    if (_themeMode == ThemeMode::dark)
        return true;
    if (_themeMode == ThemeMode::light)
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void NotesApp::toggleThemeMode() { setThemeMode(nextThemeMode(_themeMode)); }

void NotesApp::setThemeMode(ThemeMode mode)
{
    _themeMode = mode;
    rebuildAppearance();
    Q_EMIT appearanceChanged();
}

void NotesApp::pickSeed(quint32 argb)
{
    _seed = argb;
    rebuildAppearance();
    Q_EMIT appearanceChanged();
}

void NotesApp::pickHighlight(quint32 argb)
{
    _highlight = argb;
    Q_EMIT appearanceChanged();
}

void NotesApp::rebuildAppearance()
{
    const bool dark = isDark();
    const QColor seed = QColor::fromRgba(_seed);
    QPalette p = palette();
    const QColor background = dark ? QColor(0x1B, 0x1C, 0x1A) : QColor(0xFB, 0xFC, 0xF8);
    const QColor text = dark ? QColor(0xE3, 0xE3, 0xDE) : QColor(0x1A, 0x1C, 0x18);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Highlight, seed);
    setPalette(p);
    QPalette titlePalette = p;
    titlePalette.setColor(QPalette::WindowText, dark ? seed.lighter(150) : seed);
    _title->setPalette(titlePalette);
}

} // namespace zn
