// Pictures in table cells: drawn above the cell's text, pasted from the clipboard.
#include "core/editor/kx_table_node.h"
#include "core/editor/table/table_edit_host.h"
#include "utils/log_categories.h"
#include "widgets/rich_doc_editor/table/table_grid_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>

namespace zn {

namespace {

constexpr int kCellImageTextBand = 26;

// Picture formats in the order a paste prefers them.
const char* const kCellImageFormats[] = {"image/png", "image/jpeg", "image/gif", "image/webp"};

using TableImageImport = std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name)>;

QCoro::Task<void> importCellImage(QPointer<TableGridWidget> grid, TableImageImport import,
                                  std::shared_ptr<TableEditHost> host, QByteArray bytes, QString name, QString nodeId,
                                  int row, int col)
{
    auto save = import(std::move(bytes), std::move(name));
    const std::optional<QString> id = co_await save;
    if (!id) {
        qCWarning(lcEditor) << "[Table] Image paste error: the picture could not be stored";
        co_return;
    }
    if (!grid || !grid->isVisible())
        co_return; // the table went away while the picture was stored
    host->updateCellImage(nodeId, row, col, *id);
}

} // namespace

QRect TableGridWidget::paintCellImage(QPainter& p, const QString& resourceId, const QRect& rect, bool withText)
{
    if (!_images) {
        QPointer<TableGridWidget> self(this);
        _images = std::make_unique<TableCellImages>(_look.resolveImage, [self] {
            if (self)
                self->update();
        });
    }
    QRect box = rect.adjusted(4, 4, -4, -4);
    QRect textRect = rect;
    if (withText) {
        box.setBottom(rect.bottom() - kCellImageTextBand);
        textRect.setTop(box.bottom() + 1);
    }
    if (box.height() < 8 || box.width() < 8)
        return rect;
    QImage image;
    switch (_images->state(resourceId, &image)) {
    case TableCellImages::State::shown: {
        const QSize fitted = image.size().scaled(box.size(), Qt::KeepAspectRatio);
        const QRect target(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
        p.restore();
        break;
    }
    case TableCellImages::State::loading: {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(inkAt(0.45), 1.5));
        p.drawArc(QRect(box.center() - QPoint(8, 8), QSize(16, 16)), 90 * 16, 270 * 16);
        p.restore();
        break;
    }
    case TableCellImages::State::failed: {
        // A missing picture: a grey frame with a broken corner.
        const QRect icon(box.center() - QPoint(10, 10), QSize(20, 20));
        p.save();
        p.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1.5));
        p.drawRect(icon.adjusted(1, 1, -1, -1));
        p.drawLine(icon.topLeft() + QPoint(4, 14), icon.topLeft() + QPoint(9, 8));
        p.drawLine(icon.topLeft() + QPoint(9, 8), icon.topLeft() + QPoint(13, 12));
        p.restore();
        break;
    }
    }
    return textRect;
}

bool TableGridWidget::pasteImageToActiveCell()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !_look.importImage)
        return false;
    // A block of cells as text wins over a picture that comes with it.
    const QString text = data->hasText() ? data->text() : QString();
    if (text.contains(u'\t') && text.contains(u'\n'))
        return false;
    QByteArray bytes;
    QString name;
    for (const char* format : kCellImageFormats) {
        const QString mime = QString::fromLatin1(format);
        if (data->hasFormat(mime)) {
            bytes = data->data(mime);
            name = QStringLiteral("pasted.") + mime.section(u'/', 1);
            break;
        }
    }
    if (bytes.isEmpty())
        return false;
    auto task = importCellImage(QPointer<TableGridWidget>(this), _look.importImage, _host, std::move(bytes), std::move(name),
                                _node->id(), _activeRow, _activeCol);
    Q_UNUSED(task);
    return true;
}

} // namespace zn
