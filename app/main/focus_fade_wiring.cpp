#include "main/focus_fade_wiring.h"

#include "widgets/chrome/controls/focus_mode_exit_button.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/editor_pane/pane_focus_fade.h"
#include "widgets/home/home_page.h"
#include "widgets/home/home_workspace.h"
#include "widgets/tabs/tab_workspace.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>

namespace zn {

namespace {

constexpr int kFocusFadeAnimationMs = 180;

// Fades the exit button; a faded button lets clicks through to the note below it.
void fadeFocusExit(FocusModeExitButton* button, bool visible)
{
    if (!button)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    if (!effect) {
        if (visible)
            return;
        effect = new QGraphicsOpacityEffect(button);
        effect->setOpacity(1.0);
        button->setGraphicsEffect(effect);
    }
    auto* anim = effect->findChild<QPropertyAnimation*>();
    if (!anim) {
        anim = new QPropertyAnimation(effect, "opacity", effect);
        anim->setDuration(kFocusFadeAnimationMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
    }
    anim->stop();
    anim->setStartValue(effect->opacity());
    anim->setEndValue(visible ? 1.0 : 0.0);
    anim->start();
    button->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
}

} // namespace

void wireFocusScrollFade(HomePage* page, TabWorkspace* tabs)
{
    if (!page || !tabs)
        return;
    QPointer<HomePage> p(page);
    auto exitButton = [p]() -> FocusModeExitButton* {
        return p && p->workspace() ? p->workspace()->focusExitButton() : nullptr;
    };
    auto follow = [p, exitButton](EditorPane* pane) {
        if (!p || !pane)
            return;
        PaneFocusFade* fade = pane->focusFade();
        fade->setFocusMode(p->viewState().focusMode);
        // One link per pane: Qt::UniqueConnection needs a member slot, so the pane is marked.
        if (!pane->property("znFocusFadeLinked").toBool()) {
            pane->setProperty("znFocusFadeLinked", true);
            QObject::connect(fade, &PaneFocusFade::clusterVisibleChanged, pane, [exitButton](bool visible) {
                fadeFocusExit(exitButton(), visible);
            });
        }
        fadeFocusExit(exitButton(), fade->clusterVisible());
    };
    QPointer<TabWorkspace> t(tabs);
    QObject::connect(tabs, &TabWorkspace::activePaneChanged, tabs, follow);
    QObject::connect(page, &HomePage::viewStateChanged, tabs, [t, follow] {
        if (t)
            follow(t->activePane());
    });
    follow(tabs->activePane());
}

} // namespace zn
