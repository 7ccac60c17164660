// The fixed page: the page geometry handed to the block editor, the sheet under its text,
// and the page layout picks of the More menu.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor_pane/page_layout.h"
#include "widgets/editor_pane/fixed_page_sheet_layer.h"
#include "widgets/rich_editor/rich_doc_editor.h"

namespace zn {

bool EditorPane::isFixedPageMode() const
{
    const AppSettings& s = _settingsOverride ? *_settingsOverride : _config.settings;
    return s.pageSizeMode == QLatin1String("fixed");
}

std::optional<QSizeF> EditorPane::getEditorPageSizePx() const
{
    if (!isFixedPageMode())
        return std::nullopt;
    return calculatePageSize(_settingsOverride ? *_settingsOverride : _config.settings);
}

double EditorPane::getEditorMarginTopPx() const
{
    return editorMarginTopPx(_settingsOverride ? *_settingsOverride : _config.settings);
}

double EditorPane::getEditorMarginLeftPx() const
{
    const QWidget* win = window();
    return editorMarginLeftPx(_settingsOverride ? *_settingsOverride : _config.settings,
                              win ? win->width() : width());
}

void EditorPane::applyFixedPage(RichDocEditorSettings& e, const AppSettings& s)
{
    e.fixedPageMode = s.pageSizeMode == QLatin1String("fixed");
    e.fixedPageSize = e.fixedPageMode ? calculatePageSize(s) : QSizeF();
    e.fixedPageMargins = e.fixedPageMode ? pageMarginsPx(s) : QMarginsF();
}

void EditorPane::syncPageSheet()
{
    if (!_editor || !_editor->view())
        return;
    const RichDocEditorSettings& e = _editor->config().settings;
    const bool fixed = e.fixedPageMode && !e.fixedPageSize.isEmpty();
    if (!fixed) {
        if (_pageSheet)
            _editor->view()->removeUnderlay(_pageSheet);
        _pageSheet.reset();
        return;
    }
    if (_pageSheet) {
        _pageSheet->setPage(e.fixedPageSize, e.fixedPageMargins);
        _editor->view()->viewport()->update();
        return;
    }
    _pageSheet = std::make_shared<FixedPageSheetLayer>(e.fixedPageSize, e.fixedPageMargins);
    _editor->view()->addUnderlay(_pageSheet);
}

void EditorPane::setPageLayout(const QString& key, const QString& value)
{
    AppSettings s = _settingsOverride ? *_settingsOverride : _config.settings;
    if (key == QLatin1String("mode") && (value == QLatin1String("adaptive") || value == QLatin1String("fixed"))) {
        s.pageSizeMode = value;
    } else if (key == QLatin1String("preset") && PaperPreset::byId(value)) {
        s.pagePaperPreset = value;
        // A named paper gives the custom size its starting point; "Custom" keeps the size.
        if (value != QLatin1String("Custom")) {
            const auto preset = PaperPreset::byId(value);
            s.pageWidthMm = preset->widthMm;
            s.pageHeightMm = preset->heightMm;
        }
    } else if (key == QLatin1String("orientation")
               && (value == QLatin1String("portrait") || value == QLatin1String("landscape"))) {
        s.pageOrientation = value;
    } else {
        return;
    }
    _settingsOverride = s;
    if (_editor) {
        RichDocEditorConfig c = _editor->config();
        applyFixedPage(c.settings, s);
        _editor->reconfigure(std::move(c));
        syncPageSheet();
    }
    if (_config.callbacks.onSettingsChanged && !_config.isChildWindow) {
        AppSettings g = _config.globalSettings;
        g.pageSizeMode = s.pageSizeMode;
        g.pagePaperPreset = s.pagePaperPreset;
        g.pageOrientation = s.pageOrientation;
        g.pageWidthMm = s.pageWidthMm;
        g.pageHeightMm = s.pageHeightMm;
        _config.globalSettings = g;
        _config.callbacks.onSettingsChanged(g);
    }
}

} // namespace zn
