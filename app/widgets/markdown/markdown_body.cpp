#include "widgets/markdown/markdown_body.h"

#include "core/markdown/md_find.h"
#include "widgets/markdown/markdown_find_bar.h"
#include "widgets/markdown/markdown_highlighter.h"
#include "widgets/markdown/markdown_preview.h"
#include "widgets/markdown/markdown_source_edit.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace zn {

MarkdownBody::MarkdownBody(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("markdownBody"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _source = new MarkdownSourceEdit(this);
    _preview = new MarkdownPreview(this);
    _stack->addWidget(_source);
    _stack->addWidget(_preview);

    _find = new MarkdownFindBar(this);
    _find->hide();
    connect(_source, &MarkdownSourceEdit::findRequested, this, &MarkdownBody::openFind);
    connect(_find, &MarkdownFindBar::queryChanged, this, &MarkdownBody::setQuery);
    connect(_find, &MarkdownFindBar::replacementChanged, this, &MarkdownBody::setReplacement);
    connect(_find, &MarkdownFindBar::nextRequested, this, &MarkdownBody::findNext);
    connect(_find, &MarkdownFindBar::previousRequested, this, &MarkdownBody::findPrevious);
    connect(_find, &MarkdownFindBar::replaceOneRequested, this, &MarkdownBody::replaceOne);
    connect(_find, &MarkdownFindBar::replaceAllRequested, this, &MarkdownBody::replaceAll);
    connect(_find, &MarkdownFindBar::closeRequested, this, &MarkdownBody::closeFind);
}

void MarkdownBody::setPreviewOn(bool on)
{
    _previewOn = on;
    if (on)
        refreshPreview();
    _stack->setCurrentWidget(on ? static_cast<QWidget*>(_preview) : _source);
    _find->raise();
}

void MarkdownBody::refreshPreview()
{
    if (_previewOn)
        _preview->setMarkdown(_source->toPlainText(), _query);
}

void MarkdownBody::setColors(const QColor& ink, const QColor& paper)
{
    _source->highlighter()->setInk(ink);
    _preview->setInk(ink);
    for (QWidget* w : {static_cast<QWidget*>(_source), static_cast<QWidget*>(_preview)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, paper);
        p.setColor(QPalette::Window, paper);
        p.setColor(QPalette::Text, ink);
        QColor hint = ink;
        hint.setAlphaF(0.45F);
        p.setColor(QPalette::PlaceholderText, hint);
        w->setPalette(p);
    }
    // The source and the preview are the note's paper in every theme: a window style sheet
    // must not paint them.
    QColor selection = ink;
    selection.setAlphaF(0.22F);
    const QString selectionRgba = QStringLiteral("rgba(%1,%2,%3,0.22)").arg(selection.red()).arg(selection.green()).arg(selection.blue());
    _source->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; "
                                          "selection-background-color: %3; selection-color: %2; }")
                               .arg(paper.name(), ink.name(), selectionRgba));
    _preview->setStyleSheet(QStringLiteral("QTextBrowser { background: %1; color: %2; border: none; "
                                           "selection-background-color: %3; selection-color: %2; }")
                                .arg(paper.name(), ink.name(), selectionRgba));
    QColor subtle = ink;
    subtle.setAlphaF(0.75F);
    _find->setColors(subtle, paper);
}

bool MarkdownBody::findVisible() const { return _find->isVisible(); }

void MarkdownBody::openFind(bool withReplace)
{
    _find->setReplaceVisible(withReplace);
    _find->show();
    placeFindBar();
    rebuildMatches(false);
    if (!_matches.isEmpty()) {
        _matchIndex = 0;
        selectCurrentMatch();
    }
    updateFindBar();
    _find->focusQuery();
}

void MarkdownBody::activateFind()
{
    const bool wasHidden = !_find->isVisible();
    _find->show();
    placeFindBar();
    if (wasHidden)
        _find->focusQuery();
}

void MarkdownBody::closeFind()
{
    _find->hide();
    _find->setReplaceVisible(false);
    _find->clear();
    _replacement.clear();
    _query.clear();
    _matches.clear();
    _matchIndex = 0;
    refreshPreview();
    if (!_previewOn)
        focusSourceLater();
}

void MarkdownBody::setQuery(const QString& query)
{
    _query = query;
    if (_find->queryField()->text() != query)
        _find->queryField()->setText(query);
    rebuildMatches(false);
    if (!_matches.isEmpty()) {
        _matchIndex = 0;
        selectCurrentMatch();
    }
    updateFindBar();
    refreshPreview();
}

void MarkdownBody::rebuildMatches(bool keepIndex)
{
    const int previous = _matchIndex;
    _matches = mdFindMatches(_source->toPlainText(), _query);
    if (!keepIndex)
        _matchIndex = 0;
    else
        _matchIndex = _matches.isEmpty() ? 0 : std::clamp(previous, 0, int(_matches.size()) - 1);
}

void MarkdownBody::selectCurrentMatch()
{
    if (_query.isEmpty() || _matches.isEmpty())
        return;
    const int i = std::clamp(_matchIndex, 0, int(_matches.size()) - 1);
    QTextCursor c = _source->textCursor();
    c.setPosition(_matches[i]);
    c.setPosition(_matches[i] + int(_query.size()), QTextCursor::KeepAnchor);
    _source->setTextCursor(c);
    _source->ensureCursorVisible();
}

void MarkdownBody::findNext()
{
    if (_matches.isEmpty())
        return;
    _matchIndex = (_matchIndex + 1) % int(_matches.size());
    selectCurrentMatch();
    updateFindBar();
    focusSourceLater();
}

void MarkdownBody::findPrevious()
{
    if (_matches.isEmpty())
        return;
    _matchIndex = _matchIndex == 0 ? int(_matches.size()) - 1 : _matchIndex - 1;
    selectCurrentMatch();
    updateFindBar();
    focusSourceLater();
}

void MarkdownBody::replaceOne()
{
    if (_query.isEmpty() || _matches.isEmpty() || _matchIndex < 0 || _matchIndex >= _matches.size())
        return;
    const QString text = _source->toPlainText();
    const int s = _matches[_matchIndex];
    if (s < 0 || s + _query.size() > text.size() || QStringView(text).mid(s, _query.size()) != _query) {
        // The text moved under the match: only look again.
        rebuildMatches(false);
        updateFindBar();
        return;
    }
    const int caret = s + int(_replacement.size());
    _source->setValue({text.left(s) + _replacement + text.mid(s + _query.size()), caret, caret});
    rebuildMatches(true);
    // The next occurrence after the replaced one.
    if (!_matches.isEmpty()) {
        const auto next = std::lower_bound(_matches.cbegin(), _matches.cend(), caret);
        _matchIndex = next == _matches.cend() ? 0 : int(next - _matches.cbegin());
        selectCurrentMatch();
    } else {
        _matchIndex = 0;
    }
    updateFindBar();
    refreshPreview();
    focusSourceLater();
}

void MarkdownBody::replaceAll()
{
    const QString text = _source->toPlainText();
    if (_query.isEmpty() || !text.contains(_query))
        return;
    _source->setValue({mdReplaceAll(text, _query, _replacement), 0, 0});
    _matches.clear();
    _matchIndex = 0;
    rebuildMatches(false);
    updateFindBar();
    refreshPreview();
    focusSourceLater();
}

void MarkdownBody::updateFindBar() { _find->setMatches(int(_matches.size()), _matchIndex); }

void MarkdownBody::focusSourceLater()
{
    QTimer::singleShot(0, this, [self = QPointer<MarkdownBody>(this)] {
        if (self && !self->_previewOn)
            self->_source->setFocus();
    });
}

void MarkdownBody::placeFindBar()
{
    _find->adjustSize();
    const int w = std::min(360, std::max(_find->sizeHint().width(), 300));
    _find->setGeometry(std::max(0, width() - w - 24), 0, w, _find->sizeHint().height());
    _find->raise();
}

void MarkdownBody::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (_find->isVisible())
        placeFindBar();
}

} // namespace zn
