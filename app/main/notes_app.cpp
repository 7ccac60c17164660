#include "main/notes_app.h"

#include "l10n/s.h"
#include "main/theme_applier.h"
#include "widgets/home/home_page.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QVBoxLayout>

namespace zn {

NotesApp::NotesApp(QWidget* parent)
    : NotesApp(Services{}, parent)
{
}

NotesApp::NotesApp(Services services, QWidget* parent)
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
    _subtitle = new QLabel(_home);
    _subtitle->setAlignment(Qt::AlignCenter);
    homeLayout->addWidget(_title);
    homeLayout->addWidget(_subtitle);
    homeLayout->addStretch(3);
    _homePage = new HomePage(this);
    _homePage->setScreenWidget(HomeScreen::vaultGate, _home);
    _homePage->startSteps().fill(QStringLiteral("adoptSettings"), [this] { _homePage->setSettings(_settings); });
    layout->addWidget(_homePage);

    rebuildAppearance();
    initSettings(std::move(services));
    _homePage->start();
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
    _settings.themeMode = themeModeToText(mode);
    rebuildAppearance();
    Q_EMIT appearanceChanged();
    settingsEdited([this, mode] { setThemeMode(mode); });
}

void NotesApp::pickSeed(quint32 argb)
{
    _seed = argb;
    rebuildAppearance();
    Q_EMIT appearanceChanged();
    settingsEdited([this, argb] { pickSeed(argb); });
}

void NotesApp::pickHighlight(quint32 argb)
{
    _highlight = argb;
    Q_EMIT appearanceChanged();
    settingsEdited([this, argb] { pickHighlight(argb); });
}

KXThemeData NotesApp::theme() const
{
    return isDark() ? KXTheme::getDarkTheme(_seed) : KXTheme::getLightTheme(_seed);
}

void NotesApp::rebuildAppearance()
{
    // Every rebuild follows the requested language, as the settings' locale may have changed.
    S::setLanguage(interfaceLanguage(_settings.locale, QLocale::system()));
    if (_homePage)
        _homePage->setSettings(_settings);
    _subtitle->setText(S::tr(QStringLiteral("Open or create a vault to begin."),
                             QStringLiteral("打开或创建一个保险库以开始。")));
    const KXThemeData t = theme();
    // The style sheet resets the palette of every widget it polishes to the application's,
    // so the theme is the application's palette too (dialogs and nested views follow it);
    // it must be in place before the style sheet polishes.
    QApplication::setPalette(themePalette(t));
    setPalette(themePalette(t));
    setFont(themeFont(t, QGuiApplication::font()));
    setStyleSheet(themeStyleSheet(t));
    QPalette titlePalette = palette();
    titlePalette.setColor(QPalette::WindowText, QColor::fromRgba(t.scheme.primary));
    _title->setPalette(titlePalette);
    QPalette subtitlePalette = palette();
    subtitlePalette.setColor(QPalette::WindowText, QColor::fromRgba(t.scheme.onSurfaceVariant));
    _subtitle->setPalette(subtitlePalette);
}

} // namespace zn
