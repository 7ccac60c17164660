#pragma once
#include "core/editor/codec/draft_writer.h"
#include "core/editor/document_node.h"

#include <QByteArray>
#include <QDateTime>
#include <QMarginsF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace zn {

class WysController;

// Everything the host sets on one rich editor: content, appearance and note identity. A
// plain value; the host builds a new one whenever it rebuilds the editor.
struct RichDocEditorSettings {
    // --- Content ---
    QString markdown; // the body as Markdown (a restored draft's, else the note's)
    std::optional<std::string> initialDraftJson;
    std::optional<OrderedJson> initialDraftMap; // preferred over the JSON text
    bool forceInitialDraftEmit = false;
    bool fromPrimaryJson = false; // built from the note's primary JSON: links are native already

    // --- Appearance ---
    bool lined = false;
    QString lineColorHex;
    QString lineStyle;                  // "solid", "dashed", "dotted"
    QString paperStyle = QStringLiteral("blank"); // "blank", "grid", ...
    QString paperColorHex;              // empty: the theme's surface
    QString fontFamily;
    double fontSize = 16;               // clamped to 2..128 when used
    double lineHeight = 1.6;
    bool ligatures = true;
    QString fontColorHex;
    QString textAlign = QStringLiteral("left");
    QString orderedListStyle;
    QString listBreakBehavior;
    bool firstLineIndent = false;
    bool dropCapEnabled = false;
    QString diagramTheme;
    QStringList latexFavoriteIds;
    bool smartPunctuation = true;
    bool pasteDownloadImages = true; // the web images of pasted HTML
    bool ghostTextEnabled = false;
    bool ragWritingEnabled = false;
    bool fixedPageMode = false;
    QSizeF fixedPageSize;      // logical pixels; the fixed page's sheet
    QMarginsF fixedPageMargins; // logical pixels; the text sits this far inside the sheet
    double extraTopPadding = 0;
    double extraBottomPadding = 0;
    double inkTailPad = 0;
    double keyboardTailSlack = 0;

    // --- Note identity and header ---
    QString noteId;
    QString noteTitle;
    NodePtr headerNode; // the virtual header block, modern layout only
    NodePtr footerNode;
    QSet<QString> knownNoteTitles;
    bool hasNotePassword = false;
    bool hasReminder = false;
};

// The host's callbacks. Every one may be left empty; the editor then does nothing there.
// Callbacks the editor cannot reach yet (formula editor, AI, decorations, canvases) are
// declared here so the host wires them once; their callers arrive with those blocks.
struct RichDocEditorCallbacks {
    // --- Content out ---
    std::function<void(const QString& markdown)> onMarkdownChanged;
    std::function<void(const DraftPayload& payload)> onDraftPayloadChanged;
    std::function<void(int words)> onWordCountChanged;

    // --- Focus, viewport and geometry ---
    std::function<void(bool embeddedHasFocus)> onEmbeddedFocusChanged;
    std::function<void(bool hasFocus)> onFocusChanged;

    // --- Host services ---
    std::function<QStringList(const QString& query)> onQueryWikiLinks;
    std::function<void(const QString& url)> onLinkClick;
    std::function<void(const QString& url)> onOpenAttachment;
    std::function<void(const QString& nodeId, const QString& text, const QDateTime& due, int minutesBefore)>
        onTaskReminderSchedule;
    std::function<void(const QStringList& favourites)> onLatexFavoritesChanged;
    std::function<void()> onFormatPainterDisarmed;
    std::function<void()> onFocusTitleEnd;
    std::function<void(const QString& align)> onTitleAlignChanged;
    std::function<void()> onCanvasModeExit;
    // Stores pasted or edited bytes as an attachment of the note; answers its "att://" link.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name)> onImportImageBytes;
    // Reads an attachment of the note ("att://…", "kx://asset/…"); empty when unreadable.
    std::function<QCoro::Task<QByteArray>(QString url)> onImageResolve;

    // --- Undo routing and zoom ---
    std::function<std::optional<std::pair<bool, bool>>()> pageInkUndoState;
    std::function<bool()> onRouteUndo; // true: the host handled the step
    std::function<bool()> onRouteRedo;
    std::function<void()> onTogglePenMode;
    std::function<void(double size)> onFontSizeChanged;
    std::function<void(double wheelDelta)> onPageZoomStep;
    std::function<void()> onPagePinchStart;
    std::function<void(double scale)> onPagePinchUpdate;
    std::function<void()> onPagePinchEnd;

    // --- Menu rows the host runs ---
    std::function<void()> onInsertImage, onInsertTable, onInsertCodeBlock, onInsertAttachment, onInsertDiagram,
        onInsertWhiteboard, onInsertDrawing, onOpenDecorations, onInsertMathFormula;
    std::function<void()> onInlineCode;
    std::function<void(int level)> onSetHeading;
    std::function<void()> onBulletList, onNumberedList, onChecklist, onBlockquote, onCollapsible;
    std::function<void()> onFindReplace, onPrint, onExportNote, onSendToDevice;
    std::function<void()> onShowHistory; // empty: no history row
    std::function<void()> onSetReminder; // empty: no reminder row
    std::function<void(const QString& nodeId)> onPresentDeck;
};

// One configuration of the editor, as the host passes it on every rebuild. The host owns
// the controller; it must outlive the editor or be handed over by a reconfiguration.
struct RichDocEditorConfig {
    RichDocEditorSettings settings;
    RichDocEditorCallbacks callbacks;
    WysController* controller = nullptr;
};

} // namespace zn
