#pragma once
#include "services/vault/vault_paths.h"
#include "widgets/vault/vault_unlock_core.h"
#include "widgets/vault/vault_welcome_screen.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace zn {

// A thin spinning ring in the accent colour at 40 % opacity.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    ProgressRing(int diameter, double stroke, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _diameter;
    double _stroke;
    int _angle = 0;
    QTimer* _timer = nullptr;
};

// The leaf emblem, the product title and its tagline.
class BrandHeader : public QWidget {
    Q_OBJECT
public:
    explicit BrandHeader(int iconSize = 56, QWidget* parent = nullptr);
};

// While the launch runs: the brand header and a ring, nothing to press.
class StartupSplash : public QWidget {
    Q_OBJECT
public:
    explicit StartupSplash(QWidget* parent = nullptr);
};

// While a vault opens or switches: "Opening vault…" / "Switching vault…" and its label.
class VaultSwitchingSplash : public QWidget {
    Q_OBJECT
public:
    VaultSwitchingSplash(VaultEnteredKind kind, std::optional<QString> label, QWidget* parent = nullptr);
    QString loadingText() const;

private:
    QLabel* _text = nullptr;
};

// The start-up unlock screen: the brand header above the unlock form, the form kept
// clear of the top (72 px when the window is tall enough, else centred), scrolling.
class StartupUnlockScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartupUnlockScreen(VaultUnlockConfig config, QWidget* parent = nullptr);
    VaultUnlockCore* form() const { return _form; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VaultUnlockCore* _form = nullptr;
    QWidget* _topGap = nullptr;
};

// The start screen while no vault is open. `fullScreen`: brand header above the welcome
// screen (embedded), at most 480 wide; otherwise the welcome screen alone in place of
// the note list. A ring shows until the loader gives the default vaults folder and the
// recent vaults.
class VaultGate : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::pair<QString, QStringList>>()>;

    // `welcome` carries the actions; its folder, recents and embedded flag are set here.
    VaultGate(bool fullScreen, Loader load, VaultWelcomeScreen::Config welcome, QWidget* parent = nullptr);
    VaultWelcomeScreen* welcome() const { return _welcome; }
    bool isLoading() const { return _welcome == nullptr; }

private:
    QCoro::Task<void> load(Loader loader);

    bool _fullScreen;
    VaultWelcomeScreen::Config _config;
    VaultWelcomeScreen* _welcome = nullptr;
    QWidget* _ring = nullptr;
    QVBoxLayout* _column = nullptr;
};

} // namespace zn
