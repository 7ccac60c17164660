#include "widgets/rich_editor/image_block/image_block_menu.h"

#include "core/editor/default_edit_commands.h"
#include "core/editor/paste/image_rotation.h"
#include "core/editor/paste/paste_text_rules.h"
#include "l10n/s.h"
#include "utils/log_categories.h"
#include "utils/worker.h"
#include "widgets/rich_doc_editor/block_clean_menu.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/image_block/image_block_component.h"
#include "widgets/rich_editor/image_block/image_block_loader.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/rich_doc_editor_config.h"
#include "widgets/rich_editor/rich_doc_stylesheet.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QTimer>
#include <QPointer>

namespace zn {

namespace {

QCoro::Task<void> rotateImage(QPointer<ImageBlockMenu> menu, QPointer<DocumentView> view,
                              std::shared_ptr<const RichDocEditorCallbacks> callbacks, QString nodeId, QByteArray bytes,
                              int quarterTurns)
{
    const auto fail = [&menu](const char* why) {
        qCWarning(lcEditor) << "image rotate failed:" << why;
        if (menu)
            Q_EMIT menu->rotationFinished(false);
    };
    auto turning = runOnWorker([bytes, quarterTurns] { return rotateAndAutoCropImageBytes(bytes, 90.0 * quarterTurns); });
    const std::optional<QByteArray> turned = co_await turning;
    if (!menu || !view)
        co_return;
    if (!turned || !callbacks->onImportImageBytes) {
        fail("the picture could not be turned");
        co_return;
    }
    const QString name = QStringLiteral("imgedit_%1.png").arg(QDateTime::currentMSecsSinceEpoch());
    std::optional<QString> link;
    try {
        auto import = callbacks->onImportImageBytes(*turned, name);
        link = co_await import;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "image rotate failed:" << e.what();
    }
    if (!menu || !view)
        co_return;
    const auto node = view->document().nodeAs<ImageNode>(nodeId);
    if (!link || link->isEmpty() || !node) {
        fail("the new picture was not stored");
        co_return;
    }
    NodeMetadata md = node->metadata();
    if (quarterTurns % 2 != 0)
        md.remove(QStringLiteral("width")); // the old width belonged to the other orientation
    if (const auto rid = attachmentResourceId(*link))
        md.set(QStringLiteral("resource_id"), *rid);
    view->editor().execute(std::make_shared<ReplaceNodeRequest>(nodeId, std::make_shared<ImageNode>(nodeId, *link, node->altText(), md)));
    Q_EMIT menu->rotationFinished(true);
}

} // namespace

void ImageBlockMenu::install(DocumentView& view, std::shared_ptr<ImageBlockLoader> loader, const RichDocEditorCallbacks& callbacks)
{
    QWidget* viewport = view.viewport();
    if (auto* previous = viewport->findChild<ImageBlockMenu*>(QStringLiteral("imageBlockMenu"), Qt::FindDirectChildrenOnly))
        delete previous; // the builders were installed again (appearance change)
    auto* menu = new ImageBlockMenu(view, std::move(loader), callbacks);
    // After the turn of the event loop: the editor's own filters are in place by then, and
    // the one installed last is asked first, so an image's menu wins over the text menu.
    QTimer::singleShot(0, menu, [menu, viewport] { viewport->installEventFilter(menu); });
}

ImageBlockMenu::ImageBlockMenu(DocumentView& view, std::shared_ptr<ImageBlockLoader> loader, const RichDocEditorCallbacks& callbacks)
    : QObject(view.viewport())
    , _view(view)
    , _loader(std::move(loader))
    , _callbacks(std::make_shared<const RichDocEditorCallbacks>(callbacks))
{
    setObjectName(QStringLiteral("imageBlockMenu"));
}

void ImageBlockMenu::toast(const QString& message)
{
    for (QObject* p = _view.parent(); p; p = p->parent())
        if (auto* editor = qobject_cast<RichDocEditor*>(p)) {
            editor->showEditorToast(message);
            return;
        }
}

bool ImageBlockMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (openAt(e->pos(), e->globalPos()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ImageBlockMenu::openAt(QPoint viewportPoint, QPoint globalPos)
{
    const QPointF docPoint = _view.viewportToDocument(viewportPoint);
    const QString id = _view.nodeIdAtY(docPoint.y());
    const auto node = _view.document().nodeAs<ImageNode>(id);
    const auto rect = node ? _view.nodeRect(id) : std::nullopt;
    if (!node || !rect || !rect->contains(docPoint))
        return false;
    const ImageBlockLoader::Entry entry = _loader->entry(node->imageUrl().trimmed(), id);
    const QString align = node->metadata().string(QStringLiteral("align")).isEmpty() ? QStringLiteral("left")
                                                                                     : node->metadata().string(QStringLiteral("align"));
    const bool hasBytes = entry.state == ImageBlockLoader::State::shown && !entry.bytes.isEmpty();
    const auto item = [](const char* id, const char* icon, const QString& label, bool enabled = true) {
        BlockMenuItem i;
        i.id = QString::fromLatin1(id);
        i.icon = QString::fromUtf8(icon);
        i.label = label;
        i.enabled = enabled;
        return i;
    };
    const auto alignItem = [&](const char* id, const char* icon, const QString& label) {
        BlockMenuItem i = item(id, icon, label);
        if (align == QLatin1String(id))
            i.trailingText = QStringLiteral("✓");
        return i;
    };
    BlockMenuItem del = item("delete", "✕", S::tr(QStringLiteral("Delete"), QStringLiteral("删除")));
    del.danger = true;
    std::vector<BlockMenuItem> items{
        item("copy", "⊡", S::tr(QStringLiteral("Copy Image"), QStringLiteral("复制图片")), hasBytes),
        item("save", "⤓", S::tr(QStringLiteral("Save As..."), QStringLiteral("另存为...")), hasBytes),
        BlockMenuItem::divider(),
        alignItem("left", "⇤", S::tr(QStringLiteral("Align Left"), QStringLiteral("左对齐"))),
        alignItem("center", "↔", S::tr(QStringLiteral("Align Center"), QStringLiteral("居中"))),
        alignItem("right", "⇥", S::tr(QStringLiteral("Align Right"), QStringLiteral("右对齐"))),
        BlockMenuItem::divider(),
        item("rotateLeft", "↺", S::tr(QStringLiteral("Rotate left"), QStringLiteral("向左旋转")), hasBytes),
        item("rotateRight", "↻", S::tr(QStringLiteral("Rotate right"), QStringLiteral("向右旋转")), hasBytes),
        BlockMenuItem::divider(),
        del,
    };
    const QColor paper = _view.palette().color(QPalette::Base);
    const QColor ink = richDocInkForPaper(paper.name(QColor::HexRgb));
    QPointer<ImageBlockMenu> self(this);
    showBlockCleanMenu(&_view, ink, std::move(items), paper, globalPos, [self, id](std::optional<QString> chosen) {
        // After the menu is gone: the choice may open a dialog of its own.
        if (!chosen || !self)
            return;
        QTimer::singleShot(0, self.data(), [self, id, choice = *chosen] {
            if (self)
                self->runChoice(id, choice);
        });
    });
    return true;
}

void ImageBlockMenu::runChoice(const QString& id, const QString& chosen)
{
    const auto node = _view.document().nodeAs<ImageNode>(id);
    if (!node)
        return;
    const ImageBlockLoader::Entry entry = _loader->entry(node->imageUrl().trimmed(), id);
    if (chosen == QLatin1String("copy")) {
        if (entry.bytes.isEmpty())
            return;
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), entry.bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        toast(S::tr(QStringLiteral("Image copied"), QStringLiteral("图片已复制")));
    } else if (chosen == QLatin1String("save")) {
        if (entry.bytes.isEmpty())
            return;
        QString ext = QStringLiteral(".") + node->imageUrl().section(QLatin1Char('/'), -1).section(QLatin1Char('.'), -1);
        if (!node->imageUrl().section(QLatin1Char('/'), -1).contains(QLatin1Char('.')) || ext.size() > 5)
            ext = QStringLiteral(".png");
        const QString suggested = QStringLiteral("image_%1%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(ext);
        const QString path = QFileDialog::getSaveFileName(&_view, S::tr(QStringLiteral("Save Image"), QStringLiteral("保存图片")), suggested);
        if (path.isEmpty())
            return;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(entry.bytes) != entry.bytes.size() || !f.flush()) {
            toast(S::tr(QStringLiteral("Could not save the image"), QStringLiteral("无法保存图片")));
            return;
        }
        toast(S::tr(QStringLiteral("Saved to: "), QStringLiteral("已保存到: ")) + path);
    } else if (chosen == QLatin1String("left") || chosen == QLatin1String("center") || chosen == QLatin1String("right")) {
        setAlign(id, chosen);
    } else if (chosen == QLatin1String("rotateLeft") || chosen == QLatin1String("rotateRight")) {
        rotate(id, chosen == QLatin1String("rotateRight") ? 1 : -1);
    } else if (chosen == QLatin1String("delete")) {
        const auto answer = QMessageBox::question(&_view, S::tr(QStringLiteral("Delete this block?"), QStringLiteral("删除此块？")),
                                                  S::tr(QStringLiteral("This action cannot be undone."), QStringLiteral("此操作不可撤销。")));
        if (answer == QMessageBox::Yes)
            deleteBlock(id);
    }
}

void ImageBlockMenu::rotate(const QString& nodeId, int quarterTurns)
{
    const auto node = _view.document().nodeAs<ImageNode>(nodeId);
    if (!node)
        return;
    const ImageBlockLoader::Entry entry = _loader->entry(node->imageUrl().trimmed(), nodeId);
    if (entry.bytes.isEmpty())
        return;
    QPointer<ImageBlockMenu> self(this);
    connect(this, &ImageBlockMenu::rotationFinished, this, [self](bool saved) {
        if (self && !saved)
            self->toast(S::tr(QStringLiteral("The image could not be rotated; it was left as it was"),
                              QStringLiteral("图片未能旋转，已保持原样")));
    }, Qt::SingleShotConnection);
    auto task = rotateImage(self, QPointer<DocumentView>(&_view), _callbacks, nodeId, entry.bytes, quarterTurns);
    Q_UNUSED(task);
}

void ImageBlockMenu::setAlign(const QString& nodeId, const QString& align)
{
    const auto node = _view.document().nodeAs<ImageNode>(nodeId);
    if (!node)
        return;
    NodeMetadata md = node->metadata();
    md.set(QStringLiteral("align"), align);
    _view.editor().execute(std::make_shared<ReplaceNodeRequest>(nodeId, node->withMetadata(md)));
}

void ImageBlockMenu::deleteBlock(const QString& nodeId)
{
    std::vector<EditRequestPtr> reqs;
    const NodePtr next = _view.document().nodeAfter(nodeId);
    if (next && next->metadata().string(node_keys::kxBlockType) == QLatin1String("image_caption"))
        reqs.push_back(std::make_shared<DeleteNodeRequest>(next->id()));
    reqs.push_back(std::make_shared<DeleteNodeRequest>(nodeId));
    _view.editor().execute(reqs);
}

} // namespace zn
