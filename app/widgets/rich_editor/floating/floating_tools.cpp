#include "widgets/rich_editor/floating/floating_tools.h"

#include "core/links/link_opener.h"
#include "l10n/s.h"
#include "utils/clock.h"
#include "utils/color_utils.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_doc_editor/editor_key_handler.h"
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/cursor/editor_mouse_cursor.h"
#include "widgets/rich_editor/cursor/hover_cursor_document_view.h"
#include "widgets/rich_editor/floating/editor_context_menu.h"
#include "widgets/rich_editor/floating/floating_icons.h"
#include "widgets/rich_editor/floating/formula_at_caret.h"
#include "widgets/rich_editor/floating/formula_preview.h"
#include "widgets/rich_editor/floating/link_insert_place.h"
#include "widgets/rich_editor/floating/link_open_prompt.h"
#include "widgets/rich_editor/floating/note_preview_card.h"
#include "widgets/rich_editor/floating/popup_colors.h"
#include "widgets/rich_editor/floating/selection_toolbar.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace zn {

FloatingTools::FloatingTools(RichDocEditor& editor, Clock& clock, TimerSource& timers)
    : QObject(&editor), _editor(editor), _clock(clock), _timers(timers)
{
    _toolbar = new SelectionToolbar(editor, clock, timers);
    _cursor = new EditorMouseCursor(this);
    _toolbar->onLink = [this] { insertLink(); };
    linkDialogRunner = [this](LinkDialogOptions options) { return showLinkDialog(&_editor, std::move(options)); };
    ensureLinkOpenerPrompt();
    connect(&editor, &RichDocEditor::selectionRectReported, this, &FloatingTools::onSelectionReport);
    connect(&editor, &RichDocEditor::documentInstalled, this, [this] { attachView(); });
}

FloatingTools::~FloatingTools()
{
    if (_hoverTimer)
        _timers.cancel(_hoverTimer);
    if (_linkPreview)
        delete _linkPreview;
    if (_formula)
        delete _formula;
}

FormulaPreview* FloatingTools::formulaPreview() const { return _formula; }
QMenu* FloatingTools::contextMenu() const { return _contextMenu; }
QMenu* FloatingTools::linkMenu() const { return _linkMenu; }
QFrame* FloatingTools::linkPreview() const { return _linkPreview; }
QFrame* FloatingTools::headerFieldMenu() const { return _headerMenu; }

void FloatingTools::onSelectionReport(const QRectF& globalRect)
{
    // A caret in a formula shows the formula typeset; no toolbar while that preview is up.
    if (maybeShowFormula() || (_formula && _formula->isVisible())) {
        _toolbar->update({});
        return;
    }
    _toolbar->update(globalRect);
}

bool FloatingTools::maybeShowFormula()
{
    DocumentView* view = _editor.view();
    const auto& sel = _editor.session().composer().selection();
    const std::optional<FormulaAtCaret> formula =
        view && sel && !_editor.isLoadingDocument() ? formulaAtSelection(_editor.session().document(), *sel) : std::nullopt;
    if (!formula) {
        if (_formula && !_formula->pinned())
            dismissFormula();
        return false;
    }
    const auto caret = view->rectForPosition(sel->extent);
    if (!caret)
        return false;
    QWidget* window = _editor.window();
    const QRect inWindow(view->viewport()->mapTo(window, view->documentToViewport(*caret).toRect().topLeft()),
                         caret->size().toSize());
    // Several reports within one frame show only the last formula.
    if (!_formula) {
        const auto& s = _editor.config().settings;
        _formula = new FormulaPreview(popupPaperOr(s.paperColorHex, _editor.palette().color(QPalette::Window)),
                                      popupInkFor(s.paperColorHex, s.fontColorHex), window);
        _formula->hide();
        connect(_formula, &FormulaPreview::closeRequested, this, [this] { dismissFormula(); });
    }
    _formula->setProperty("pendingSource", formula->source);
    _formula->setProperty("pendingDisplay", formula->display);
    _formula->setProperty("pendingCaret", inWindow);
    if (!_formulaScheduled) {
        _formulaScheduled = true;
        QTimer::singleShot(0, this, [this] {
            _formulaScheduled = false;
            if (!_formula)
                return;
            _formula->showFormula(_formula->property("pendingSource").toString(),
                                  _formula->property("pendingDisplay").toBool(), _formula->property("pendingCaret").toRect());
        });
    }
    return true;
}

void FloatingTools::dismissFormula()
{
    if (_formula) {
        _formula->hide();
        _formula->deleteLater();
    }
    _formula = nullptr;
}

void FloatingTools::wireKeys(KeyHandlerHost& keys)
{
    keys.selectionToolbarShown = [this] { return _toolbar->isShown(); };
    keys.removeSelectionToolbar = [this] { _toolbar->remove(true); };
    // Escape closes a link overlay first, else the formula preview.
    keys.linkPreviewShown = [this] { return !_linkPreview.isNull() || (_formula && _formula->isVisible()); };
    keys.dismissLinkPreview = [this] {
        if (_linkPreview)
            dismissLinkPreview();
        else
            dismissFormula();
    };
    keys.hoveringLink = [this] { return _hoveringLink; };
    // Pressing or releasing Ctrl over a link switches the cursor without a mouse move.
    keys.setLinkCursor = [this](bool hand) {
        EditorCursorInput in;
        in.painterArmed = _editor.editing() && _editor.editing()->ops().formatPainter().armed();
        in.overLink = true;
        in.linkModifierHeld = hand;
        _cursor->schedule(chooseEditorCursor(in));
    };
}

void FloatingTools::attachView()
{
    DocumentView* view = _editor.view();
    if (!view || view->viewport() == _viewport)
        return;
    _viewWidget = view;
    _viewport = view->viewport();
    _viewport->setMouseTracking(true);
    _cursor->setTarget(_viewport);
    if (auto* hovering = dynamic_cast<HoverCursorDocumentView*>(view))
        hovering->setHoverCursorHandler([this](QPointF p, Qt::KeyboardModifiers mods, Qt::CursorShape shape) {
            onHoverCursor(p, mods, shape);
        });
    // Installed after the editor's own filter, so this one sees the events first.
    _viewport->installEventFilter(this);
    view->installEventFilter(this);
}

void FloatingTools::dismissAfterFocusLoss()
{
    if (std::exchange(_focusLoss, false)) {
        // Focus went to a menu, the size picker or a dialog of ours: only the bar steps
        // aside (not while its size picker is open); open menus stay.
        _toolbar->remove();
        dismissLinkPreview();
        if (_formula && !_formula->pinned())
            dismissFormula();
        return;
    }
    dismissAll();
}

void FloatingTools::dismissAll()
{
    _toolbar->remove(true);
    dismissFormula();
    dismissLinkPreview();
    if (_contextMenu)
        _contextMenu->close();
    if (_linkMenu)
        _linkMenu->close();
    if (_headerMenu)
        _headerMenu->deleteLater();
}

bool FloatingTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _viewWidget && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // Ctrl or Meta over a link switches the cursor without a mouse move.
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (_hoveringLink && !_linkMenuOpen
            && (k == Qt::Key_Control || k == Qt::Key_Meta || k == Qt::Key_Super_L || k == Qt::Key_Super_R)) {
            EditorCursorInput in;
            in.painterArmed = _editor.editing() && _editor.editing()->ops().formatPainter().armed();
            in.overLink = true;
            // Platforms differ on whether a modifier's own event carries it: go by press or
            // release, and on a release by the other modifier still held.
            const Qt::KeyboardModifier other = k == Qt::Key_Control ? Qt::MetaModifier : Qt::ControlModifier;
            in.linkModifierHeld = event->type() == QEvent::KeyPress || (key->modifiers() & other);
            _cursor->schedule(chooseEditorCursor(in));
        }
        return false;
    }
    if (watched == _viewWidget && event->type() == QEvent::FocusOut) {
        _focusLoss = true;
        QTimer::singleShot(0, this, [this] { _focusLoss = false; });
        return false;
    }
    if (watched != _viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            _leftDown = true;
            _toolbar->setPointerDown(true);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        const bool wasDown = std::exchange(_leftDown, false);
        if (me->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            if (const auto hit = linkAt(_editor, me->position())) {
                _toolbar->setPointerDown(false);
                dismissLinkPreview();
                if (hit->type == QLatin1String("wiki")) {
                    if (_editor.config().callbacks.onLinkClick)
                        _editor.config().callbacks.onLinkClick(hit->target);
                } else {
                    openExternalUrl(hit->target);
                }
                return true;
            }
        }
        if (wasDown) {
            _toolbar->setPointerDown(false);
            // After the view has handled the release: the selection it made is reported at once.
            QTimer::singleShot(0, this, [this] {
                if (!_leftDown)
                    _editor.reportSelectionNow();
            });
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->buttons() == Qt::NoButton)
            onHover(me->position().toPoint());
        break;
    }
    case QEvent::Leave:
        onHover(QPoint(-1, -1));
        break;
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        openContextMenuAt(ce->globalPos());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FloatingTools::openContextMenuAt(QPoint globalPos)
{
    DocumentView* view = _editor.view();
    if (!view || _editor.isLoadingDocument())
        return;
    // A header text field gets its own small menu.
    if (headerFields.focusFieldAt && headerFields.focusFieldAt(globalPos)) {
        _toolbar->remove();
        if (_headerMenu)
            _headerMenu->deleteLater();
        const auto& s = _editor.config().settings;
        _headerMenu = showHeaderFieldMenu(_editor.window(), globalPos, headerFields,
                                          popupPaperOr(s.paperColorHex, _editor.palette().color(QPalette::Base)),
                                          popupInkFor(s.paperColorHex, s.fontColorHex));
        return;
    }
    const QPoint local = view->viewport()->mapFromGlobal(globalPos);
    // The note header is no part of the body: no body menu there.
    if (const auto pos = view->positionAt(view->viewportToDocument(local)); pos && pos->nodeId == kVirtualHeaderId)
        return;
    if (const auto hit = linkAt(_editor, local)) {
        showLinkMenu(*hit, globalPos);
        return;
    }
    _editor.ensureFocus();
    _toolbar->suppressAfterRightClick();
    dismissLinkPreview();
    if (_contextMenu)
        _contextMenu->close();
    EditorContextMenuHooks hooks;
    hooks.onLink = [this, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.expired())
            insertLink();
    };
    hooks.afterFormatting = [this, alive = std::weak_ptr<bool>(_alive)] {
        if (!alive.expired())
            _toolbar->setSkipNext();
    };
    _contextMenu = showEditorContextMenu(_editor, globalPos, std::move(hooks));
}

// --- Hover ---

void FloatingTools::onHoverCursor(QPointF viewportPos, Qt::KeyboardModifiers modifiers, Qt::CursorShape overBlock)
{
    // An open link menu keeps the cursor it had.
    if (_linkMenuOpen)
        return;
    EditorCursorInput in;
    in.painterArmed = _editor.editing() && _editor.editing()->ops().formatPainter().armed();
    in.overLink = _hoveringLink;
    in.linkModifierHeld = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    in.overHeader = !in.painterArmed && !in.overLink && isOverHeader(viewportPos);
    in.overBlock = overBlock;
    _cursor->schedule(chooseEditorCursor(in));
}

bool FloatingTools::isOverHeader(QPointF viewportPos) const
{
    DocumentView* view = _editor.view();
    if (!view)
        return false;
    const auto box = view->nodeRect(kVirtualHeaderId);
    const QPointF doc = view->viewportToDocument(viewportPos);
    if (!box || !box->contains(doc))
        return false;
    // The title is text and keeps the I-beam.
    if (BlockComponent* c = view->component(kVirtualHeaderId))
        if (const auto* header = dynamic_cast<const NoteHeaderWidget*>(c->hostedWidget()))
            if (const QWidget* title = header->titleField(); title && title->isVisible()) {
                const QRect r(title->mapTo(view->viewport(), QPoint(0, 0)), title->size());
                if (r.contains(viewportPos.toPoint()))
                    return false;
            }
    return true;
}

void FloatingTools::onHover(QPoint viewportPos)
{
    if (_linkMenuOpen)
        return;
    const std::optional<LinkHit> hit = viewportPos.x() < 0 ? std::nullopt : linkAt(_editor, viewportPos);
    _hoveringLink = hit.has_value();
    if (!hit) {
        if (_hoverTimer)
            _timers.cancel(std::exchange(_hoverTimer, 0));
        _hoveredLinkUrl.reset();
        if (_linkPreview)
            dismissLinkPreview();
        return;
    }
    if (_hoveredLinkUrl == hit->target)
        return;
    if (_hoverTimer)
        _timers.cancel(std::exchange(_hoverTimer, 0));
    _hoveredLinkUrl = hit->target;
    const bool web = hit->type == QLatin1String("web");
    const LinkHit h = *hit;
    _hoverTimer = _timers.start(web ? kWebHoverMs : kNoteHoverMs, [this, h, web, viewportPos, alive = std::weak_ptr<bool>(_alive)] {
        if (alive.expired())
            return;
        _hoverTimer = 0;
        if (_hoveredLinkUrl != h.target || !_editor.session().document().contains(h.nodeId))
            return;
        if (!web && notePreview) {
            // The note's title is the target before any "#heading" or "#^block".
            const QString title = h.target.section(QLatin1Char('#'), 0, 0).trimmed();
            if (const std::optional<QString> content = notePreview(title)) {
                const auto& s = _editor.config().settings;
                const bool dark = !KXisLightColor(popupPaperOr(s.paperColorHex, _editor.palette().color(QPalette::Window)).rgba());
                const QList<NotePreviewTag> tags = noteTagsPreview ? noteTagsPreview(h.target, dark) : QList<NotePreviewTag>{};
                showNoteCard(h.target, *content, tags, viewportPos);
                return;
            }
        }
        // Without a note preview from the host, a note link shows its tooltip too.
        showLinkTooltip(hoverLinkTooltipLabel(hoverLinkDisplayText(_editor, h), h.target, h.type), viewportPos, web);
    });
}

void FloatingTools::showLinkTooltip(const QString& label, QPoint viewportPos, bool web)
{
    dismissLinkPreview();
    if (_linkMenuOpen || !_viewport)
        return;
    QWidget* window = _editor.window();
    const auto& s = _editor.config().settings;
    const QColor paper = popupColorFromHex(s.paperColorHex, Qt::white);
    const QColor ink = popupInkFor(s.paperColorHex, s.fontColorHex);
    auto* frame = new QFrame(window);
    frame->setObjectName(QStringLiteral("linkTooltip"));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    QColor border = ink;
    border.setAlphaF(0.15f);
    frame->setStyleSheet(QStringLiteral("QFrame#linkTooltip { background: %1; border: 1px solid %2; border-radius: 10px; }"
                                        "QLabel { color: %3; font-size: 12px; background: transparent; }")
                             .arg(paper.name(), border.name(QColor::HexArgb), ink.name()));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 8, 12, 8);
    auto* icon = new QLabel(frame);
    icon->setPixmap(floatingIcon(web ? FloatingIcon::globe : FloatingIcon::link, ink, 14).pixmap(14, 14));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* text = new QLabel(label, frame);
    text->setObjectName(QStringLiteral("linkTooltipLabel"));
    text->setWordWrap(true);
    text->setMaximumWidth(340);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    frame->setMaximumWidth(380);
    frame->adjustSize();
    const QPoint p = _viewport->mapTo(window, viewportPos) + QPoint(12, 18);
    const int x = std::clamp(p.x(), 12, std::max(12, window->width() - 392));
    const int y = std::clamp(p.y(), 12, std::max(12, window->height() - 102));
    frame->move(x, y);
    frame->show();
    frame->raise();
    _linkPreview = frame;
    _hoveredLinkUrl.reset();
}

void FloatingTools::showNoteCard(const QString& title, const QString& content, const QList<NotePreviewTag>& tags,
                                 QPoint viewportPos)
{
    dismissLinkPreview();
    if (_linkMenuOpen || !_viewport)
        return;
    QWidget* window = _editor.window();
    const auto& s = _editor.config().settings;
    const QColor paper = popupColorFromHex(s.paperColorHex, Qt::white);
    const QColor ink = popupInkFor(s.paperColorHex, s.fontColorHex);
    const QColor body = popupColorFromHex(s.fontColorHex, ink);
    _linkPreview = showNotePreviewCard(window, _viewport->mapTo(window, viewportPos), title, content, tags, paper, ink, body);
    _hoveredLinkUrl.reset();
}

void FloatingTools::dismissLinkPreview()
{
    _hoveredLinkUrl.reset();
    if (_linkPreview) {
        _linkPreview->hide();
        _linkPreview->deleteLater();
    }
    _linkPreview = nullptr;
}

// --- Link menus ---

void FloatingTools::showLinkMenu(const LinkHit& hit, QPoint globalPos)
{
    _linkMenuOpen = true;
    if (_hoverTimer)
        _timers.cancel(std::exchange(_hoverTimer, 0));
    dismissLinkPreview();
    _toolbar->remove();
    const auto& s = _editor.config().settings;
    const QColor paper = popupColorFromHex(s.paperColorHex, Qt::white);
    const QColor ink = popupInkFor(s.paperColorHex, s.fontColorHex);
    auto* menu = new QMenu(&_editor);
    menu->setObjectName(QStringLiteral("linkMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QColor border = ink;
    border.setAlphaF(0.12f);
    QColor hover = ink;
    hover.setAlphaF(0.08f);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px; padding: 4px 0; }"
                                       "QMenu::item { padding: 14px 18px 14px 12px; } QMenu::item:selected { background: %4; }")
                            .arg(paper.name(), ink.name(), border.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
    const bool web = hit.type == QLatin1String("web");
    auto chosen = std::make_shared<QString>();
    auto add = [&](FloatingIcon icon, const QString& label, const QString& value, const QColor& color, bool bold) {
        QAction* a = menu->addAction(floatingIcon(icon, color), label);
        a->setData(value);
        if (bold) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
    };
    const QColor blue(0x1E, 0x6F, 0xD9);
    if (web) {
        const bool file = hit.target.startsWith(QLatin1String("file:"));
        add(file ? FloatingIcon::folder : FloatingIcon::globe,
            file ? S::tr(QStringLiteral("Open File"), QStringLiteral("打开文件")) : S::tr(QStringLiteral("Open Web Page"), QStringLiteral("打开网页")),
            QStringLiteral("launch"), blue, true);
        add(FloatingIcon::pen, S::tr(QStringLiteral("Edit Link"), QStringLiteral("编辑链接")), QStringLiteral("edit"), ink, false);
        add(FloatingIcon::copy, S::tr(QStringLiteral("Copy Address"), QStringLiteral("复制地址")), QStringLiteral("copy"), ink, false);
    } else {
        QString jump = S::tr(QStringLiteral("Jump to: "), QStringLiteral("跳转: ")) + hit.target;
        jump = menu->fontMetrics().elidedText(jump, Qt::ElideRight, 320);
        add(FloatingIcon::enter, jump, QStringLiteral("jump"), _editor.palette().color(QPalette::Highlight), true);
        add(FloatingIcon::pen, S::tr(QStringLiteral("Edit Link"), QStringLiteral("修改链接")), QStringLiteral("change_target"), ink, false);
        add(FloatingIcon::copy, S::tr(QStringLiteral("Copy Link"), QStringLiteral("复制链接")), QStringLiteral("copy"), ink, false);
    }
    add(FloatingIcon::brokenLink, S::tr(QStringLiteral("Remove Link"), QStringLiteral("移除链接")), QStringLiteral("remove"), ink, false);
    add(FloatingIcon::bin, S::tr(QStringLiteral("Delete Link"), QStringLiteral("删除链接")), QStringLiteral("delete"), ink, false);
    connect(menu, &QMenu::triggered, menu, [chosen](QAction* a) { *chosen = a->data().toString(); });
    connect(menu, &QMenu::aboutToHide, this, [this, chosen, hit, alive = std::weak_ptr<bool>(_alive)] {
        // The menu is closed (and the flag cleared) before the chosen action runs.
        QTimer::singleShot(0, this, [this, chosen, hit, alive] {
            if (alive.expired())
                return;
            _linkMenuOpen = false;
            const QString v = *chosen;
            if (v == QLatin1String("launch")) {
                openExternalUrl(hit.target);
            } else if (v == QLatin1String("jump")) {
                if (_editor.config().callbacks.onLinkClick)
                    _editor.config().callbacks.onLinkClick(hit.target);
            } else if (v == QLatin1String("copy")) {
                QGuiApplication::clipboard()->setText(hit.type == QLatin1String("wiki")
                                                          ? QStringLiteral("[[") + hit.target + QStringLiteral("]]")
                                                          : hit.target);
            } else if (v == QLatin1String("remove")) {
                removeLinkAt(_editor, hit);
            } else if (v == QLatin1String("delete")) {
                deleteLinkAt(_editor, hit);
            } else if (v == QLatin1String("edit") || v == QLatin1String("change_target")) {
                QCoro::Task<void> editing = editWebLink(hit); // guarded by _alive inside
                Q_UNUSED(editing);
            }
        });
    });
    _linkMenu = menu;
    menu->popup(globalPos + QPoint(0, 15));
}

QCoro::Task<void> FloatingTools::editWebLink(LinkHit hit)
{
    std::weak_ptr<bool> alive = _alive;
    const QString shown = hoverLinkDisplayText(_editor, hit);
    const bool wiki = hit.type == QLatin1String("wiki");
    const QString title = wiki ? S::tr(QStringLiteral("Edit Link"), QStringLiteral("修改链接")) : QString();
    const QString text = wiki && shown == hit.target ? QString() : shown;
    auto asking = linkDialogRunner(dialogOptions(text, hit.target, title));
    const std::optional<LinkDialogResult> result = co_await asking;
    if (alive.expired() || !result)
        co_return;
    applyLinkDialogResult(_editor, hit.nodeId, hit.start, hit.end + 1, *result);
}

// --- Inserting links ---

LinkDialogOptions FloatingTools::dialogOptions(QString text, QString target, QString title) const
{
    LinkDialogOptions o;
    o.initialText = std::move(text);
    o.initialTarget = std::move(target);
    o.title = std::move(title);
    const auto& s = _editor.config().settings;
    o.paper = popupColorFromHex(s.paperColorHex, Qt::white);
    o.ink = popupInkFor(s.paperColorHex, s.fontColorHex);
    o.queryWikiLinks = _editor.config().callbacks.onQueryWikiLinks;
    o.fetchBlocks = fetchNoteBlocks;
    return o;
}

void FloatingTools::insertLink()
{
    QCoro::Task<void> inserting = runInsertLink(); // guarded by _alive inside
    Q_UNUSED(inserting);
}

QCoro::Task<void> FloatingTools::runInsertLink()
{
    std::weak_ptr<bool> alive = _alive;
    _toolbar->remove();
    WysController* controller = _editor.config().controller;
    std::optional<DocumentSelection> sel = _editor.session().composer().selection();
    if (!sel && controller)
        sel = controller->lastSelection();
    LinkInsertPlace place;
    int start = 0;
    int end = 0;
    if (sel) {
        // A selection across blocks links the part in the block where it ends.
        const DocumentRange range = sel->normalize(_editor.session().document());
        place.nodeId = range.end.nodeId;
        start = range.start.nodeId == place.nodeId ? std::max(0, range.start.textOffset()) : 0;
        end = std::max(0, range.end.textOffset());
    } else {
        // Nowhere to go: the end of the note.
        place = linkFallbackPlace(_editor.session().document());
        start = end = place.offset;
    }
    QString selected;
    if (!place.newParagraphAt) {
        const auto* node = dynamic_cast<const TextNode*>(_editor.session().document().nodeById(place.nodeId).get());
        if (!node)
            co_return;
        selected = node->text().toPlainText().mid(start, end - start);
    }
    const auto [seedText, seedTarget] = linkDialogSeedFromSelection(selected);
    auto asking = linkDialogRunner(dialogOptions(seedText, seedTarget, {}));
    const std::optional<LinkDialogResult> result = co_await asking;
    if (alive.expired() || !result || result->target.trimmed().isEmpty())
        co_return;
    QString nodeId = place.nodeId;
    if (place.newParagraphAt) {
        nodeId = makeLinkParagraph(_editor, std::min(*place.newParagraphAt, _editor.session().document().nodeCount()));
        start = end = 0;
    }
    if (!_editor.session().document().contains(nodeId))
        co_return;
    _editor.ensureFocus();
    if (result->asBlock && result->type == QLatin1String("wiki")) {
        insertLinkAsRefBlock(_editor, nodeId, end, *result);
        co_return;
    }
    // A caret inside a link edits that whole link.
    if (start == end)
        if (const auto whole = linkRangeAroundCaret(_editor, nodeId, start))
            std::tie(start, end) = *whole;
    LinkDialogResult link = *result;
    link.text = link.text.trimmed();
    if (link.text.isEmpty() && end > start)
        if (const auto* node = dynamic_cast<const TextNode*>(_editor.session().document().nodeById(nodeId).get()))
            link.text = node->text().toPlainText().mid(start, end - start);
    applyLinkDialogResult(_editor, nodeId, start, end, link);
}

void FloatingTools::openExternalUrl(const QString& address)
{
    QCoro::Task<void> opening = openAddress(address); // guarded by _alive inside
    Q_UNUSED(opening);
}

QCoro::Task<void> FloatingTools::openAddress(QString address)
{
    std::weak_ptr<bool> alive = _alive;
    const LinkTarget target = classifyLinkTarget(address);
    if (target.kind == LinkTarget::Kind::attachment) {
        if (_editor.config().callbacks.onOpenAttachment)
            _editor.config().callbacks.onOpenAttachment(address);
        else
            qCDebug(lcEditor) << "[Asset] onOpenAttachment failed: no host";
        co_return;
    }
    auto opening = LinkOpener::instance().open(address);
    const LinkOpener::Result r = co_await opening;
    if (alive.expired() || r.message.isEmpty())
        co_return;
    _editor.showEditorToast(r.message);
}

} // namespace zn
