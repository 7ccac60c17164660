#include "services/thumbnails/thumbnail_renderer.h"

#include "models/json_read.h"
#include "utils/log_categories.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

// Stored meta texts: absent → nothing, wrong kind → JsonTypeError, trimmed empty → nothing.
std::optional<QString> thumbMetaText(const ojson& meta, const char* key)
{
    const std::optional<QString> v = json::strictString(meta, key);
    if (!v)
        return std::nullopt;
    const QString t = v->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QString thumbOverrideText(const ojson& style, const char* key, const QString& fallback)
{
    auto it = style.find(key);
    if (it != style.end() && it->is_string() && !it->get<std::string>().empty())
        return QString::fromStdString(it->get<std::string>());
    return fallback;
}

QString thumbBlockText(const ojson& block)
{
    auto content = block.find("content");
    if (content == block.end() || !content->is_object())
        return QString();
    auto text = content->find("text");
    return text != content->end() && text->is_string() ? QString::fromStdString(text->get<std::string>()) : QString();
}

QString thumbStr(const ojson& obj, const char* key)
{
    if (!obj.is_object())
        return QString();
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<QString> thumbResourceIdOf(const ojson& block)
{
    for (const char* part : {"content", "attrs"}) {
        auto it = block.find(part);
        if (it == block.end() || !it->is_object())
            continue;
        auto rid = it->find("resource_id");
        if (rid != it->end()) {
            if (rid->is_string() && !rid->get<std::string>().empty())
                return QString::fromStdString(rid->get<std::string>());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QImage thumbDecode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read(); // the first frame
}

bool headerShowsCover(const QString& presetId)
{
    return presetId == QLatin1String("magazine") || presetId == QLatin1String("newspaper") ||
        presetId == QLatin1String("creative");
}

// Draws a run of wrapped text; returns the height used.
qreal drawWrapped(QPainter& p, const QFont& font, const QColor& color, const QString& text, qreal x, qreal y, qreal w,
                  qreal lineHeight, int align = Qt::AlignLeft)
{
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    const qreal lh = fm.height() * lineHeight / 1.2;
    QString rest = text.simplified();
    if (rest.isEmpty())
        return lh;
    qreal used = 0;
    // At most six lines per block: a miniature shows the start of things.
    for (int line = 0; line < 6 && !rest.isEmpty(); ++line) {
        int fit = rest.size();
        while (fit > 1 && fm.horizontalAdvance(rest.left(fit)) > w) {
            const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), fit - 1);
            fit = space > 0 ? int(space) : fit - 1;
        }
        p.drawText(QRectF(x, y + used, w, lh), align | Qt::AlignVCenter, rest.left(fit));
        used += lh;
        rest = rest.mid(fit).trimmed();
    }
    return used;
}

void paintPaper(QPainter& p, const ThumbnailRenderInputs& in, int height, qreal rowHeight)
{
    p.fillRect(QRectF(0, 0, ThumbnailGenerator::kWidth, height), in.paperColor);
    QColor line = ThumbnailGenerator::parseHexColor(in.lineColor);
    QPen pen(line, 0.6);
    if (in.lineStyle == QLatin1String("dashed"))
        pen.setStyle(Qt::DashLine);
    else if (in.lineStyle == QLatin1String("dotted"))
        pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    if (in.paperStyle == QLatin1String("grid")) {
        for (qreal x = rowHeight; x < ThumbnailGenerator::kWidth; x += rowHeight)
            p.drawLine(QPointF(x, 0), QPointF(x, height));
        for (qreal y = rowHeight; y < height; y += rowHeight)
            p.drawLine(QPointF(0, y), QPointF(ThumbnailGenerator::kWidth, y));
    } else if (in.paperStyle == QLatin1String("dotgrid")) {
        p.setPen(Qt::NoPen);
        p.setBrush(line);
        for (qreal y = rowHeight; y < height; y += rowHeight)
            for (qreal x = rowHeight; x < ThumbnailGenerator::kWidth; x += rowHeight)
                p.drawEllipse(QPointF(x, y), 0.7, 0.7);
        p.setBrush(Qt::NoBrush);
    } else if (in.lined) {
        for (qreal y = rowHeight * 3; y < height; y += rowHeight)
            p.drawLine(QPointF(ThumbnailGenerator::kInset, y), QPointF(ThumbnailGenerator::kWidth - ThumbnailGenerator::kInset, y));
    }
}

qreal paintImage(QPainter& p, const QImage& image, qreal x, qreal y, qreal w, qreal maxH)
{
    if (image.isNull() || image.width() <= 0)
        return 0;
    qreal h = w * image.height() / image.width();
    qreal dw = w;
    if (h > maxH) {
        dw = dw * maxH / h;
        h = maxH;
    }
    p.drawImage(QRectF(x + (w - dw) / 2, y, dw, h), image);
    return h;
}

qreal paintTable(QPainter& p, const ojson& content, const QFont& font, const QColor& ink, qreal x, qreal y, qreal w)
{
    if (!content.is_object())
        return 0;
    auto cells = content.find("cells");
    if (cells == content.end() || !cells->is_array() || cells->empty())
        return 0;
    int cols = 1;
    for (const ojson& row : *cells)
        if (row.is_array())
            cols = std::max(cols, int(row.size()));
    const QFontMetricsF fm(font);
    const qreal rowH = fm.height() + 4;
    const qreal colW = w / cols;
    QColor grid = ink;
    grid.setAlphaF(0.35);
    p.setFont(font);
    qreal yy = y;
    int rowIndex = 0;
    for (const ojson& row : *cells) {
        if (rowIndex++ >= 8)
            break;
        if (rowIndex == 1) {
            QColor head = ink;
            head.setAlphaF(0.08);
            p.fillRect(QRectF(x, yy, w, rowH), head);
        }
        for (int c = 0; c < cols; ++c) {
            const QRectF cell(x + c * colW, yy, colW, rowH);
            p.setPen(QPen(grid, 0.6));
            p.drawRect(cell);
            if (row.is_array() && size_t(c) < row.size()) {
                p.setPen(ink);
                const QString text = thumbStr(row[size_t(c)], "text");
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(text, Qt::ElideRight, colW - 6));
            }
        }
        yy += rowH;
    }
    return yy - y;
}

} // namespace

QColor ThumbnailGenerator::parseHexColor(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t = t.mid(1);
    bool ok = false;
    const uint value = t.toUInt(&ok, 16);
    if (ok && t.size() == 6)
        return QColor::fromRgba(0xFF000000u | value);
    if (ok && t.size() == 8)
        return QColor::fromRgba(value);
    return QColor::fromRgba(0xFFEFF3E8u);
}

QCoro::Task<std::optional<ThumbnailRenderInputs>> ThumbnailGenerator::prepareRenderInputs(
    ResourceReader readResource, QHash<QString, QImage> diagramImages, ojson primary, ThumbnailStyle style,
    TagNameLookup tagName, int imageScanMaxBlocks)
{
    const ojson empty = ojson::object();
    auto docIt = primary.find("doc");
    if (docIt == primary.end() || !docIt->is_object())
        co_return std::nullopt;
    const ojson& doc = *docIt;
    auto rootIt = doc.find("root");
    auto blocksIt = doc.find("blocks");
    if (rootIt == doc.end() || !rootIt->is_array() || blocksIt == doc.end() || !blocksIt->is_object())
        co_return std::nullopt;
    auto metaIt = primary.find("meta");
    const ojson& meta = metaIt != primary.end() && metaIt->is_object() ? *metaIt : empty;

    ThumbnailRenderInputs in;
    in.title = json::strictString(meta, "title").value_or(QString());
    in.subtitle = thumbMetaText(meta, "subtitle");
    in.authorLine = thumbMetaText(meta, "author_line");
    in.abstractText = thumbMetaText(meta, "abstract_text");
    in.headerPresetId = thumbMetaText(meta, "header_preset_id");
    in.titleAlign = thumbMetaText(meta, "title_align");
    auto drop = meta.find("drop_cap_enabled");
    in.dropCap = drop != meta.end() && drop->is_boolean() && drop->get<bool>();
    const QString coverId = json::strictString(meta, "cover_image_id").value_or(QString()).trimmed();
    const QString noteId = json::strictString(primary, "note_id").value_or(QStringLiteral("?"));
    in.root = *rootIt;
    in.blocks = *blocksIt;

    // Images of the first blocks only: a long note does not load all its pictures.
    QStringList imageIds;
    int counted = 0;
    for (const ojson& idJson : in.root) {
        if (counted >= imageScanMaxBlocks)
            break;
        if (!idJson.is_string())
            continue;
        auto block = in.blocks.find(idJson.get<std::string>());
        if (block == in.blocks.end() || !block->is_object())
            continue;
        ++counted;
        const QString type = thumbStr(*block, "type");
        if (type == QLatin1String("asset") || type == QLatin1String("image")) {
            if (auto rid = thumbResourceIdOf(*block))
                imageIds.append(*rid);
        }
    }
    const bool wantCover = !coverId.isEmpty() && headerShowsCover(in.headerPresetId.value_or(QString()));

    // Every fetch starts at once, then all are awaited.
    std::vector<std::pair<QString, QCoro::Task<std::optional<QByteArray>>>> fetches;
    if (readResource) {
        for (const QString& rid : imageIds)
            fetches.emplace_back(rid, readResource(rid));
    }
    std::optional<QCoro::Task<std::optional<QByteArray>>> coverFetch;
    if (wantCover && readResource)
        coverFetch.emplace(readResource(coverId));
    else
        qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] no cover_image_id for noteId=") + noteId;
    QHash<QString, QByteArray> fetched;
    for (auto& [rid, task] : fetches) {
        try {
            std::optional<QByteArray> bytes = co_await task;
            if (bytes && !bytes->isEmpty())
                fetched.insert(rid, *bytes);
        } catch (const std::exception& e) {
            qCDebug(lcNotes) << "[Thumb] image fetch failed:" << e.what();
        }
    }
    std::optional<QByteArray> coverBytes;
    if (coverFetch) {
        try {
            coverBytes = co_await *coverFetch;
        } catch (const std::exception& e) {
            qCDebug(lcNotes).noquote() << QStringLiteral("[Thumb] cover load THREW noteId=%1: %2")
                                              .arg(noteId, QString::fromUtf8(e.what()));
        }
    }
    for (auto it = fetched.cbegin(); it != fetched.cend(); ++it) {
        const QImage image = thumbDecode(it.value());
        if (!image.isNull())
            in.images.insert(it.key(), image);
    }
    if (coverBytes && !coverBytes->isEmpty()) {
        const QImage cover = thumbDecode(*coverBytes);
        if (!cover.isNull())
            in.cover = cover;
    }

    auto styleIt = meta.find("style_override");
    const ojson& so = styleIt != meta.end() && styleIt->is_object() ? *styleIt : empty;
    in.paperColor = parseHexColor(thumbOverrideText(so, "paper_color", style.paperColorHex));
    in.fontColor = parseHexColor(thumbOverrideText(so, "font_color", style.fontColorHex));
    const QString family = thumbOverrideText(so, "font_family", QString());
    if (!family.isEmpty())
        in.fontFamily = family;
    else if (style.fontFamily && !style.fontFamily->isEmpty() && *style.fontFamily != QStringLiteral("系统默认"))
        in.fontFamily = style.fontFamily;
    in.paperStyle = thumbOverrideText(so, "paper_style", style.paperStyle);
    in.lineColor = thumbOverrideText(so, "line_color", style.lineColorHex);
    in.lineStyle = thumbOverrideText(so, "line_style", style.lineStyle);
    auto lined = so.find("lined");
    in.lined = lined != so.end() && lined->is_boolean() ? lined->get<bool>() : style.lined;
    auto lh = so.find("line_height");
    in.lineHeight = lh != so.end() && lh->is_number() ? lh->get<double>() : style.lineHeight;
    in.diagramImages = std::move(diagramImages);

    // Tags: the assignments' names, else the legacy meta list.
    auto tags = primary.find("tags");
    if (tags != primary.end() && tags->is_object()) {
        auto assignments = tags->find("assignments");
        if (assignments != tags->end() && assignments->is_array()) {
            for (const ojson& a : *assignments) {
                const QString id = thumbStr(a, "tag_id");
                if (id.isEmpty())
                    continue;
                std::optional<QString> name = tagName ? tagName(id) : std::nullopt;
                const QString shown = name && !name->isEmpty() ? *name : id;
                if (!in.tags.contains(shown))
                    in.tags.append(shown);
            }
        }
    }
    if (in.tags.isEmpty()) {
        auto legacy = meta.find("tags");
        if (legacy != meta.end() && legacy->is_array())
            for (const ojson& t : *legacy)
                if (t.is_string() && !t.get<std::string>().empty() && !in.tags.contains(QString::fromStdString(t.get<std::string>())))
                    in.tags.append(QString::fromStdString(t.get<std::string>()));
    }
    co_return in;
}

void ThumbnailGenerator::paint(const ThumbnailRenderInputs& in, QPainter& p, int height, int maxBlocks)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont base;
    if (in.fontFamily)
        base.setFamily(*in.fontFamily);
    base.setPixelSize(8);
    const qreal rowHeight = QFontMetricsF(base).height() * in.lineHeight / 1.2;
    paintPaper(p, in, height, rowHeight);

    const qreal x = kInset;
    const qreal w = kWidth - 2 * kInset;
    qreal y = 12;
    if (in.cover) {
        y = 0;
        y += paintImage(p, *in.cover, 0, 0, kWidth, 96) + 8;
    }
    QColor muted = in.fontColor;
    muted.setAlphaF(0.65);
    if (!in.title.trimmed().isEmpty()) {
        QFont title = base;
        title.setPixelSize(15);
        title.setBold(true);
        const int align = in.titleAlign == QStringLiteral("center") ? Qt::AlignHCenter
            : in.titleAlign == QStringLiteral("right")             ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
        y += drawWrapped(p, title, in.fontColor, in.title, x, y, w, 1.15, align);
    }
    if (in.subtitle) {
        QFont sub = base;
        sub.setPixelSize(9);
        y += drawWrapped(p, sub, muted, *in.subtitle, x, y, w, 1.3);
    }
    if (!in.tags.isEmpty()) {
        QFont chip = base;
        chip.setPixelSize(7);
        const QFontMetricsF fm(chip);
        p.setFont(chip);
        qreal cx = x;
        for (const QString& tag : in.tags) {
            const QString label = QStringLiteral("#") + tag;
            const qreal cw = fm.horizontalAdvance(label) + 8;
            if (cx + cw > x + w)
                break;
            QColor fill = in.fontColor;
            fill.setAlphaF(0.1);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(cx, y + 2, cw, fm.height() + 2), 4, 4);
            p.setBrush(Qt::NoBrush);
            p.setPen(muted);
            p.drawText(QRectF(cx, y + 2, cw, fm.height() + 2), Qt::AlignCenter, label);
            cx += cw + 4;
        }
        y += fm.height() + 6;
    }
    y += 4;

    int ordinal = 0;
    int drawn = 0;
    for (const ojson& idJson : in.root) {
        if (y >= height || drawn >= maxBlocks)
            break;
        if (!idJson.is_string())
            continue;
        const QString id = QString::fromStdString(idJson.get<std::string>());
        auto found = in.blocks.find(idJson.get<std::string>());
        if (found == in.blocks.end() || !found->is_object())
            continue;
        ++drawn;
        const ojson& block = *found;
        const QString type = thumbStr(block, "type");
        auto attrsIt = block.find("attrs");
        const ojson attrs = attrsIt != block.end() && attrsIt->is_object() ? *attrsIt : ojson::object();
        const QString text = thumbBlockText(block);
        const qreal indent = qreal(std::clamp<qint64>(json::asInt(attrs.value("indent", ojson(0))).value_or(0), 0, 6)) * 10;
        if (type != QLatin1String("list_item") || thumbStr(attrs, "list_type") != QLatin1String("ordered"))
            ordinal = 0;
        if (type == QLatin1String("heading")) {
            const qint64 level = std::clamp<qint64>(json::asInt(attrs.value("level", ojson(1))).value_or(1), 1, 6);
            QFont h = base;
            h.setPixelSize(int(14 - level * 1.2));
            h.setBold(true);
            y += 2 + drawWrapped(p, h, in.fontColor, text, x, y + 2, w, 1.2);
        } else if (type == QLatin1String("list_item") || type == QLatin1String("todo_item")) {
            const qreal markerW = 10;
            p.setPen(in.fontColor);
            p.setFont(base);
            const qreal lh = QFontMetricsF(base).height() * in.lineHeight / 1.2;
            QColor ink = in.fontColor;
            if (type == QLatin1String("todo_item")) {
                const bool checked = attrs.value("checked", ojson(false)) == true;
                const QRectF box(x + indent, y + (lh - 6) / 2, 6, 6);
                p.setPen(QPen(in.fontColor, 0.8));
                p.drawRoundedRect(box, 1, 1);
                if (checked) {
                    p.drawLine(box.topLeft() + QPointF(1, 3), box.topLeft() + QPointF(2.6, 4.8));
                    p.drawLine(box.topLeft() + QPointF(2.6, 4.8), box.topLeft() + QPointF(5.2, 1.2));
                    ink = muted;
                }
            } else if (thumbStr(attrs, "list_type") == QLatin1String("ordered")) {
                p.drawText(QRectF(x + indent, y, markerW, lh), Qt::AlignLeft | Qt::AlignVCenter,
                           QString::number(++ordinal) + QLatin1Char('.'));
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(in.fontColor);
                p.drawEllipse(QPointF(x + indent + 2.5, y + lh / 2), 1.4, 1.4);
                p.setBrush(Qt::NoBrush);
            }
            y += drawWrapped(p, base, ink, text, x + indent + markerW, y, w - indent - markerW, in.lineHeight);
        } else if (type == QLatin1String("blockquote")) {
            QFont q = base;
            q.setItalic(true);
            const qreal start = y;
            y += drawWrapped(p, q, muted, text, x + 8, y, w - 8, in.lineHeight);
            p.fillRect(QRectF(x, start + 1, 2, y - start - 2), muted);
        } else if (type == QLatin1String("code_block")) {
            QFont mono(QStringLiteral("monospace"));
            mono.setStyleHint(QFont::Monospace);
            mono.setPixelSize(7);
            QColor bg = in.fontColor;
            bg.setAlphaF(0.07);
            const QFontMetricsF fm(mono);
            const QStringList lines = text.split(QLatin1Char('\n')).mid(0, 8);
            const qreal h = lines.size() * fm.height() + 6;
            p.fillRect(QRectF(x, y, w, h), bg);
            p.setFont(mono);
            p.setPen(in.fontColor);
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QPointF(x + 4, y + 3 + fm.ascent() + i * fm.height()), fm.elidedText(lines[i], Qt::ElideRight, w - 8));
            y += h + 2;
        } else if (type == QLatin1String("table")) {
            QFont cell = base;
            cell.setPixelSize(7);
            y += 2 + paintTable(p, block.value("content", ojson()), cell, in.fontColor, x, y + 2, w) + 2;
        } else if (type == QLatin1String("image") || type == QLatin1String("asset")) {
            const std::optional<QString> rid = thumbResourceIdOf(block);
            if (rid && in.images.contains(*rid))
                y += paintImage(p, in.images.value(*rid), x, y + 2, w, 140) + 4;
            else if (!text.isEmpty())
                y += drawWrapped(p, base, muted, text, x, y, w, in.lineHeight);
        } else if (type == QLatin1String("diagram")) {
            if (in.diagramImages.contains(id))
                y += paintImage(p, in.diagramImages.value(id), x, y + 2, w, 140) + 4;
        } else if (type == QLatin1String("hr")) {
            p.setPen(QPen(muted, 0.6));
            p.drawLine(QPointF(x, y + 5), QPointF(x + w, y + 5));
            y += 10;
        } else if (!text.isEmpty() || type == QLatin1String("paragraph")) {
            if (in.dropCap && drawn == 1 && !text.isEmpty()) {
                QFont cap = base;
                cap.setPixelSize(22);
                cap.setBold(true);
                p.setFont(cap);
                p.setPen(in.fontColor);
                const qreal cw = QFontMetricsF(cap).horizontalAdvance(text.left(1)) + 2;
                p.drawText(QRectF(x, y, cw, 24), Qt::AlignLeft | Qt::AlignTop, text.left(1));
                y += std::max<qreal>(24, drawWrapped(p, base, in.fontColor, text.mid(1), x + cw, y, w - cw, in.lineHeight));
            } else {
                y += drawWrapped(p, base, in.fontColor, text, x, y, w, in.lineHeight);
            }
        }
    }
}

QImage ThumbnailGenerator::renderImage(const ThumbnailRenderInputs& inputs)
{
    QImage image(kWidth * kPixelRatio, kHeight * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(inputs, painter);
    painter.end();
    return image;
}

std::optional<QByteArray> ThumbnailGenerator::encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

QCoro::Task<std::optional<QByteArray>> ThumbnailGenerator::render(ResourceReader readResource,
                                                                  QHash<QString, QImage> diagramImages, ojson primary,
                                                                  ThumbnailStyle style, TagNameLookup tagName)
{
    try {
        auto prepare = prepareRenderInputs(std::move(readResource), std::move(diagramImages), std::move(primary),
                                           std::move(style), std::move(tagName));
        const std::optional<ThumbnailRenderInputs> inputs = co_await prepare;
        if (!inputs)
            co_return std::nullopt;
        co_return encodePng(renderImage(*inputs));
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "[Thumb] generate failed:" << e.what();
    }
    co_return std::nullopt;
}

} // namespace zn
