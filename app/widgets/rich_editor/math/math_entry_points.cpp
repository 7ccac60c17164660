#include "widgets/rich_editor/math/math_entry_points.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/math_ops.h"
#include "core/editor/text_style_attributions.h"
#include "widgets/rich_doc_editor/document_view.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QTimer>

namespace zn {

namespace {

qint64 mathNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QCoro::Task<void> mathDelay(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

MathEntryPoints::MathEntryPoints(DocumentView& view, EditingOps& ops, Colors colors)
    : _view(&view), _ops(ops), _colors(std::move(colors))
{
}

MathEntryPoints::~MathEntryPoints() { *_self = false; }

QCoro::Task<std::optional<MathEditResult>> MathEntryPoints::showMathEditDialog(QString latex, bool isBlock)
{
    if (!alive())
        co_return std::nullopt;
    const QColor paper = _colors.paper ? _colors.paper() : _view->palette().color(QPalette::Base);
    const QColor ink = _colors.ink ? _colors.ink() : (paper.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white));
    QColor accent = ink;
    accent.setAlphaF(0.12f);
    // Deleted only once its answer was read: a dialog deleted on close would take the
    // queued end signal with it and the caller would wait for ever.
    QPointer<MathEditDialog> dialog = new MathEditDialog(latex, isBlock, paper, ink, accent, _view->window());
    dialog->open();
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    co_await std::move(finished);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<MathEditResult> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

QCoro::Task<void> MathEntryPoints::insertLatexFromToolbar(QString latex, bool asBlock)
{
    std::weak_ptr<bool> self = _self;
    MathOps math(_ops);
    if (asBlock) {
        math.insertMathBlockNodeAtCaret(latex);
        co_await mathDelay(100);
        if (self.expired() || !alive())
            co_return;
        const auto& sel = _ops.composer().selection();
        if (!sel)
            co_return;
        const int index = _ops.document().indexOf(sel->extent.nodeId);
        if (index <= 0)
            co_return;
        const auto block = _ops.document().nodeAt(index - 1);
        if (!MathOps::isMathBlock(*block))
            co_return;
        QString text = static_cast<const TextNode&>(*block).text().toPlainText();
        text.remove(QChar(0x200B));
        auto tap = onBlockMathTap(text.trimmed(), block->id());
        co_await std::move(tap);
        co_return;
    }
    math.insertMathInlineAtCaret(latex);
    co_await mathDelay(100);
    if (self.expired() || !alive())
        co_return;
    const auto& sel = _ops.composer().selection();
    const auto* pos = sel ? asTextPosition(sel->extent.nodePosition) : nullptr;
    const auto node = sel ? _ops.document().nodeAs<TextNode>(sel->extent.nodeId) : nullptr;
    if (!pos || !node)
        co_return;
    const QString plain = node->text().toPlainText();
    for (int p = pos->offset - 1; p >= std::max(0, pos->offset - 3); --p) {
        if (p >= plain.size() || plain[p] != AttributedText::kPlaceholderChar)
            continue;
        if (auto ph = std::dynamic_pointer_cast<const InlineMathPlaceholder>(node->text().placeholderAt(p))) {
            auto tap = onInlineMathPlaceholderTap(ph);
            co_await std::move(tap);
            co_return;
        }
        for (const auto& a : node->text().getAllAttributionsAt(p))
            if (const auto* m = dynamic_cast<const KxMathInlineAttribution*>(a.get())) {
                auto tap = onInlineMathTap(p, m->latex(), node->id());
                co_await std::move(tap);
                co_return;
            }
        co_return;
    }
}

QCoro::Task<void> MathEntryPoints::openFormulaEditorFromMenu()
{
    std::weak_ptr<bool> self = _self;
    const auto remembered = _ops.composer().selection();
    auto dialog = showMathEditDialog(QString(), false);
    const auto result = co_await std::move(dialog);
    if (self.expired() || !alive() || !result || result->latex.isEmpty())
        co_return;
    if (!_ops.composer().selection() && remembered) {
        _ops.editor().execute(std::make_shared<ChangeSelectionRequest>(*remembered, SelectionReason::userInteraction));
        co_await mathDelay(50);
        if (self.expired() || !alive())
            co_return;
    }
    MathOps math(_ops);
    if (result->isBlock)
        math.insertMathBlockNodeAtCaret(result->latex);
    else
        math.insertMathInlineAtCaret(MathOps::singleLine(result->latex));
}

QCoro::Task<void> MathEntryPoints::onInlineMathTap(int offset, QString latex, QString nodeId)
{
    std::weak_ptr<bool> self = _self;
    auto dialog = showMathEditDialog(latex, false);
    const auto result = co_await std::move(dialog);
    if (self.expired() || !alive() || !result)
        co_return;
    MathOps math(_ops);
    if (result->isBlock)
        math.convertInlineMathToBlock(offset, result->latex, nodeId);
    else
        math.replaceInlineMathContent(offset, MathOps::singleLine(result->latex), nodeId);
}

QCoro::Task<void> MathEntryPoints::onInlineMathPlaceholderTap(std::shared_ptr<const InlineMathPlaceholder> placeholder)
{
    if (_dialogOpen || !placeholder)
        co_return;
    std::weak_ptr<bool> self = _self;
    _dialogOpen = true;
    // The tapped object itself first, else the first formula with the same LaTeX.
    std::optional<std::pair<QString, int>> found;
    std::optional<std::pair<QString, int>> sameLatex;
    for (const auto& n : _ops.document().nodes()) {
        const auto* t = dynamic_cast<const TextNode*>(n.get());
        if (!t)
            continue;
        for (const auto& [offset, ph] : t->text().placeholders()) {
            if (ph == placeholder && !found)
                found = std::make_pair(n->id(), offset);
            if (!sameLatex && ph->equals(*placeholder))
                sameLatex = std::make_pair(n->id(), offset);
        }
    }
    if (!found)
        found = sameLatex;
    if (!found) {
        _dialogOpen = false;
        _dialogClosedAtMs = mathNowMs();
        co_return;
    }
    auto dialog = showMathEditDialog(placeholder->latex(), false);
    const auto result = co_await std::move(dialog);
    if (self.expired())
        co_return;
    _dialogOpen = false;
    _dialogClosedAtMs = mathNowMs();
    if (!alive() || !result)
        co_return;
    MathOps math(_ops);
    if (result->isBlock)
        math.convertInlinePlaceholderToBlock(found->second, result->latex, found->first);
    else
        math.replaceInlineMathPlaceholderContent(found->second, MathOps::singleLine(result->latex), found->first);
}

QCoro::Task<void> MathEntryPoints::onBlockMathTap(QString latex, QString nodeId)
{
    std::weak_ptr<bool> self = _self;
    auto dialog = showMathEditDialog(latex, true);
    const auto result = co_await std::move(dialog);
    if (self.expired() || !alive() || !result)
        co_return;
    MathOps math(_ops);
    if (result->isBlock)
        math.replaceBlockMathContent(result->latex, nodeId);
    else
        math.convertBlockMathToInline(MathOps::singleLine(result->latex), nodeId);
}

void MathEntryPoints::checkInlineMathPlaceholderClick()
{
    if (_dialogOpen)
        return;
    const qint64 now = mathNowMs();
    if (now - _dialogClosedAtMs < 600)
        return;
    if (lastKeyAtMs) {
        const qint64 key = lastKeyAtMs();
        if (key > 0 && now - key < 200)
            return;
    }
    const auto& sel = _ops.composer().selection();
    if (!sel)
        return;
    if (_armedNodeId && _armedOffset && now - _armedAtMs < 400
        && (sel->base.nodeId == *_armedNodeId || sel->extent.nodeId == *_armedNodeId)) {
        if (const auto t = _ops.document().nodeAs<TextNode>(*_armedNodeId)) {
            if (auto ph = std::dynamic_pointer_cast<const InlineMathPlaceholder>(t->text().placeholderAt(*_armedOffset))) {
                _armedAtMs = 0;
                _armedNodeId.reset();
                _armedOffset.reset();
                onInlineMathPlaceholderTap(ph);
                return;
            }
        }
    }
    const auto* pos = asTextPosition(sel->extent.nodePosition);
    const auto node = _ops.document().nodeAs<TextNode>(sel->extent.nodeId);
    if (!sel->isCollapsed() || !pos || !node)
        return;
    const int c = pos->offset;
    std::optional<int> at;
    if (std::dynamic_pointer_cast<const InlineMathPlaceholder>(node->text().placeholderAt(c)))
        at = c;
    else if (c >= 1 && std::dynamic_pointer_cast<const InlineMathPlaceholder>(node->text().placeholderAt(c - 1)))
        at = c - 1;
    if (at) {
        _armedAtMs = now;
        _armedNodeId = node->id();
        _armedOffset = *at;
    } else {
        _armedAtMs = 0;
        _armedNodeId.reset();
        _armedOffset.reset();
    }
}

} // namespace zn
