// The note header's cover area: its load with retries, its look and its buttons.
#include "widgets/rich_doc_editor/blocks/note_header_widget.h"

#include "l10n/s.h"
#include "utils/log_categories.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>

namespace zn {

namespace {

constexpr int kCoverRetryDelays[] = {120, 250, 500, 800, 1200, 2000};
constexpr int kCoverLaterDelay = 3000;

QColor coverAlpha(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

} // namespace

QRectF NoteHeaderWidget::coverRect() const
{
    if (!showsCover())
        return {};
    return _layout.cover;
}

QList<QPair<QString, QRectF>> NoteHeaderWidget::coverButtons() const
{
    QList<QPair<QString, QRectF>> out;
    const QRectF area = coverRect();
    if (area.isEmpty() || !_coverHovered)
        return out;
    QStringList labels;
    const bool hasCover = !_node->data().coverImageId.value_or(QString()).isEmpty();
    if (!hasCover) {
        labels << S::tr(QStringLiteral("Paste from Clipboard"), QStringLiteral("从剪贴板粘贴"))
               << S::tr(QStringLiteral("Browse File"), QStringLiteral("选择文件"));
    } else {
        if (_coverState == CoverState::failed || _coverState == CoverState::slow)
            labels << S::tr(QStringLiteral("Retry"), QStringLiteral("重试"));
        labels << S::tr(QStringLiteral("Change Cover"), QStringLiteral("更换封面"))
               << (_confirmRemove ? S::tr(QStringLiteral("Confirm Remove"), QStringLiteral("确认移除"))
                                  : S::tr(QStringLiteral("Remove Cover"), QStringLiteral("移除封面")));
    }
    QFont f = headerFont(12, QFont::Medium);
    const QFontMetricsF fm(f);
    qreal total = 0;
    for (const QString& label : labels)
        total += fm.horizontalAdvance(label) + 28;
    total += 12 * (labels.size() - 1);
    qreal x = area.center().x() - total / 2;
    for (const QString& label : labels) {
        const qreal w = fm.horizontalAdvance(label) + 28;
        out.push_back({label, QRectF(x, area.center().y() - 16, w, 32)});
        x += w + 12;
    }
    return out;
}

void NoteHeaderWidget::paintCover(QPainter& p, const Layout& l) const
{
    const QRectF area = coverRect();
    if (area.isEmpty())
        return;
    const bool hasCover = !_node->data().coverImageId.value_or(QString()).isEmpty();
    if (!hasCover && !isMetadataShown())
        return; // an empty cover folds away with the metadata row
    const qreal radius = l.coverFullWidth ? 0 : 10;
    QPainterPath clip;
    clip.addRoundedRect(area, radius, radius);
    p.save();
    p.setClipPath(clip);
    const QColor subtle = coverAlpha(_look.ink, 0.55);
    QFont f = headerFont(13, QFont::Medium);
    p.setFont(f);
    if (!hasCover) {
        const QRectF box = area.adjusted(0, 0, 0, (l.coverFullWidth ? 80 : 100) - area.height());
        const bool strong = _hovered || _coverHovered;
        p.setPen(QPen(coverAlpha(subtle, strong ? 0.5 : 0.3), 1, Qt::DashLine));
        p.setBrush(coverAlpha(subtle, strong ? 0.08 : 0.04));
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        if (!_coverHovered) {
            p.setPen(coverAlpha(subtle, _hovered ? 1.0 : 0.5));
            p.drawText(box, Qt::AlignCenter, QStringLiteral("🖼  ") + S::tr(QStringLiteral("Add Cover"), QStringLiteral("添加封面")));
        }
    } else if (_coverState == CoverState::shown && !_coverImage.isNull()) {
        const QSizeF scaled = QSizeF(_coverImage.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(area.center().x() - scaled.width() / 2, area.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, _coverImage);
    } else if (_coverState == CoverState::loading) {
        p.fillRect(area, coverAlpha(_look.ink, 0.05));
        p.setPen(coverAlpha(subtle, 0.7));
        p.drawText(area, Qt::AlignCenter, S::tr(QStringLiteral("Loading…"), QStringLiteral("加载中…")));
    } else {
        p.fillRect(area, coverAlpha(_look.ink, 0.05));
        p.setPen(QPen(coverAlpha(_look.ink, 0.12), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.setFont(headerFont(12, QFont::Normal));
        p.setPen(coverAlpha(subtle, 0.8));
        p.drawText(area, Qt::AlignCenter,
                   QStringLiteral("↻  ") + S::tr(QStringLiteral("Cover failed to load · tap to retry"),
                                                 QStringLiteral("封面加载失败 · 点击重试")));
    }
    const auto buttons = coverButtons();
    if (!buttons.isEmpty()) {
        p.fillRect(hasCover ? area : area.adjusted(0, 0, 0, (l.coverFullWidth ? 80 : 100) - area.height()),
                   QColor(0, 0, 0, 102));
        p.setFont(headerFont(12, QFont::Medium));
        const QString confirm = S::tr(QStringLiteral("Confirm Remove"), QStringLiteral("确认移除"));
        for (const auto& [label, rect] : buttons) {
            p.setPen(Qt::NoPen);
            p.setBrush(label == confirm ? QColor(0xE5, 0x39, 0x35) : QColor(255, 255, 255, 56));
            p.drawRoundedRect(rect, 8, 8);
            p.setPen(Qt::white);
            p.drawText(rect, Qt::AlignCenter, label);
        }
    }
    p.restore();
}

void NoteHeaderWidget::runCoverButton(const QString& label)
{
    const auto hooks = _node->hooks();
    if (label == S::tr(QStringLiteral("Paste from Clipboard"), QStringLiteral("从剪贴板粘贴"))) {
        pasteCover();
    } else if (label == S::tr(QStringLiteral("Browse File"), QStringLiteral("选择文件"))
               || label == S::tr(QStringLiteral("Change Cover"), QStringLiteral("更换封面"))) {
        if (hooks && hooks->onCoverImagePick)
            hooks->onCoverImagePick();
    } else if (label == S::tr(QStringLiteral("Retry"), QStringLiteral("重试"))) {
        _coverId.clear(); // a fresh load with a fresh clock
        startCoverLoad();
    } else if (!_confirmRemove) {
        _confirmRemove = true;
        const int generation = ++_confirmGeneration;
        QTimer::singleShot(kCoverConfirmMs, this, [this, generation] {
            if (generation == _confirmGeneration && _confirmRemove) {
                _confirmRemove = false;
                update();
            }
        });
    } else {
        _confirmRemove = false;
        ++_confirmGeneration;
        if (hooks && hooks->onCoverImageRemove)
            hooks->onCoverImageRemove();
    }
    update();
}

void NoteHeaderWidget::pasteCover()
{
    const auto hooks = _node->hooks();
    if (!hooks || !hooks->onCoverImageImport)
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime) {
        qCDebug(lcEditor) << "[NoteHeader] Clipboard not available";
        return;
    }
    CoverImageSource source;
    if (mime->hasFormat(QStringLiteral("image/png"))) {
        source.kind = CoverImageSource::Kind::bytes;
        source.bytes = mime->data(QStringLiteral("image/png"));
    } else if (mime->hasFormat(QStringLiteral("image/jpeg"))) {
        source.kind = CoverImageSource::Kind::bytes;
        source.bytes = mime->data(QStringLiteral("image/jpeg"));
    } else if (mime->hasImage()) {
        QBuffer buffer(&source.bytes);
        buffer.open(QIODevice::WriteOnly);
        qvariant_cast<QImage>(mime->imageData()).save(&buffer, "PNG");
        source.kind = CoverImageSource::Kind::bytes;
    } else if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()
               && isCoverImagePath(mime->urls().first().toLocalFile())) {
        source.kind = CoverImageSource::Kind::path;
        source.text = mime->urls().first().toLocalFile();
    } else if (const QString text = mime->text().trimmed(); !text.isEmpty() && isCoverImageUrl(text)) {
        source.kind = CoverImageSource::Kind::url;
        source.text = text;
    } else if (!text.isEmpty() && isCoverImagePath(text)) {
        source.kind = CoverImageSource::Kind::path;
        source.text = text;
    } else {
        qCDebug(lcEditor) << "[NoteHeader] No image found in clipboard";
        return;
    }
    if (source.kind == CoverImageSource::Kind::bytes && source.bytes.isEmpty())
        return;
    hooks->onCoverImageImport(source);
}

// --- Cover loading ---

void NoteHeaderWidget::startCoverLoad()
{
    const QString id = _node->data().coverImageId.value_or(QString());
    if (id == _coverId && (_coverState != CoverState::none || id.isEmpty()))
        return;
    _coverId = id;
    const int generation = ++_coverGeneration;
    _coverImage = QImage();
    const auto hooks = _node->hooks();
    if (id.isEmpty() || !showsCover() || !hooks || !hooks->resolveResourceBytes) {
        _coverState = id.isEmpty() ? CoverState::none : CoverState::failed;
        return;
    }
    _coverState = CoverState::loading;
    _coverClock.start();
    attemptCover(generation, 0);
}

void NoteHeaderWidget::attemptCover(int generation, int attempt)
{
    if (generation != _coverGeneration)
        return; // another cover, or the header is going
    const auto hooks = _node->hooks();
    const std::optional<QByteArray> bytes = hooks && hooks->resolveResourceBytes
                                                ? hooks->resolveResourceBytes(_coverId)
                                                : std::nullopt;
    if (bytes && !bytes->isEmpty()) {
        const QImage image = QImage::fromData(*bytes);
        if (!image.isNull()) {
            if (attempt > 0)
                qCDebug(lcEditor) << "coverResolve ok_after_retry attempts=" << attempt + 1
                                  << "elapsedMs=" << _coverClock.elapsed();
            _coverImage = image;
            _coverState = CoverState::shown;
            update();
            return;
        }
    }
    const qint64 elapsed = _coverClock.elapsed();
    if (elapsed >= kCoverGiveUpMs) {
        qCDebug(lcEditor) << "coverResolve timeout attempts=" << attempt + 1 << "elapsedMs=" << elapsed;
        _coverState = CoverState::failed;
        update();
        return;
    }
    if (elapsed >= kCoverSlowMs && _coverState == CoverState::loading) {
        _coverState = CoverState::slow;
        update();
    }
    const int delay = attempt < int(std::size(kCoverRetryDelays)) ? kCoverRetryDelays[attempt] : kCoverLaterDelay;
    QTimer::singleShot(delay, this, [this, generation, attempt] { attemptCover(generation, attempt + 1); });
}

} // namespace zn
