#include "core/editor/table/table_metadata.h"

#include "core/editor/codec/json_variant.h"

#include <algorithm>
#include <cmath>

namespace zn {

namespace {

std::optional<double> tableVariantNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

std::optional<double> tableListEntry(const NodeMetadata& metadata, const QString& key, int index)
{
    const QVariant v = metadata.value(key);
    if (v.typeId() != QMetaType::QVariantList || index < 0)
        return std::nullopt;
    const QVariantList list = v.toList();
    if (index >= list.size())
        return std::nullopt;
    return tableVariantNumber(list.at(index));
}

std::optional<QString> tableCellMapText(const NodeMetadata& metadata, const QString& key, int row, int col)
{
    const auto obj = variantJsonObject(metadata.value(key));
    if (!obj)
        return std::nullopt;
    return jsonString(*obj, tableCellKey(row, col).toUtf8().constData());
}

} // namespace

KXColumnAlign columnAlignFromText(const QString& text)
{
    if (text == u"center")
        return KXColumnAlign::center;
    if (text == u"right")
        return KXColumnAlign::right;
    return KXColumnAlign::left;
}

QString columnAlignName(KXColumnAlign align)
{
    switch (align) {
    case KXColumnAlign::center:
        return QStringLiteral("center");
    case KXColumnAlign::right:
        return QStringLiteral("right");
    case KXColumnAlign::left:
        break;
    }
    return QStringLiteral("left");
}

QString tableCellKey(int row, int col)
{
    return QString::number(row) + u',' + QString::number(col);
}

std::vector<TableRegion> tableMergedRegions(const NodeMetadata& metadata)
{
    std::vector<TableRegion> out;
    const QVariant v = metadata.value(table_keys::mergedCells);
    if (v.typeId() != QMetaType::QVariantList)
        return out;
    for (const QVariant& item : v.toList()) {
        const auto obj = variantJsonObject(item);
        if (!obj)
            continue;
        const auto sr = jsonInt(*obj, "startRow");
        const auto sc = jsonInt(*obj, "startCol");
        const auto er = jsonInt(*obj, "endRow");
        const auto ec = jsonInt(*obj, "endCol");
        if (!sr || !sc || !er || !ec)
            continue;
        const auto fits = [](qint64 x) { return x >= 0 && x < (1 << 24); };
        if (!fits(*sr) || !fits(*sc) || !fits(*er) || !fits(*ec) || *er < *sr || *ec < *sc)
            continue;
        out.push_back(TableRegion{int(*sr), int(*sc), int(*er), int(*ec)});
    }
    return out;
}

QVariant tableMergedRegionsValue(const std::vector<TableRegion>& regions)
{
    QVariantList list;
    for (const auto& r : regions) {
        OrderedJson o = OrderedJson::object();
        o["startRow"] = r.top;
        o["startCol"] = r.left;
        o["endRow"] = r.bottom;
        o["endCol"] = r.right;
        list << QVariant::fromValue(OrderedJsonObject(std::move(o)));
    }
    return list;
}

std::optional<TableRegion> tableMergedRegionAt(const NodeMetadata& metadata, int row, int col)
{
    for (const auto& r : tableMergedRegions(metadata))
        if (r.contains(row, col))
            return r;
    return std::nullopt;
}

double tableColumnWidth(const NodeMetadata& metadata, int col)
{
    const auto w = tableListEntry(metadata, table_keys::columnWidths, col);
    if (!w || !(*w > 0))
        return kTableDefaultColumnWidth;
    return std::clamp(*w, kTableMinColumnWidth, kTableMaxColumnWidth);
}

double tableRowHeight(const NodeMetadata& metadata, int row)
{
    const auto h = tableListEntry(metadata, table_keys::rowHeights, row);
    if (!h || !(*h > 0))
        return kTableDefaultRowHeight;
    return std::clamp(*h, kTableMinRowHeight, kTableMaxRowHeight);
}

KXColumnAlign tableColumnAlign(const NodeMetadata& metadata, int col)
{
    const QVariant v = metadata.value(table_keys::columnAligns);
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        if (col >= 0 && col < list.size())
            return columnAlignFromText(list.at(col).toString());
        return KXColumnAlign::left;
    }
    // The older form: a map from the column index as text to the alignment name.
    if (const auto obj = variantJsonObject(v))
        if (const auto text = jsonString(*obj, QByteArray::number(col).constData()))
            return columnAlignFromText(*text);
    return KXColumnAlign::left;
}

KXColumnAlign tableCellAlign(const NodeMetadata& metadata, int row, int col)
{
    if (const auto text = tableCellMapText(metadata, table_keys::cellAligns, row, col))
        return columnAlignFromText(*text);
    return tableColumnAlign(metadata, col);
}

std::optional<QColor> tableColorFromText(const QString& text)
{
    if (text.size() != 7 || !text.startsWith(u'#'))
        return std::nullopt;
    bool ok = false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok || text.mid(1).contains(u'+') || text.mid(1).contains(u'-'))
        return std::nullopt;
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString tableColorText(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'));
}

std::optional<QColor> tableCellColor(const NodeMetadata& metadata, int row, int col)
{
    const auto text = tableCellMapText(metadata, table_keys::cellColors, row, col);
    return text ? tableColorFromText(*text) : std::nullopt;
}

std::optional<QColor> tableCellFontColor(const NodeMetadata& metadata, int row, int col)
{
    const auto text = tableCellMapText(metadata, table_keys::cellFontColors, row, col);
    return text ? tableColorFromText(*text) : std::nullopt;
}

std::optional<double> tableCellFontSize(const NodeMetadata& metadata, int row, int col)
{
    const auto obj = variantJsonObject(metadata.value(table_keys::cellFontSizes));
    if (!obj)
        return std::nullopt;
    const OrderedJson* v = jsonMember(*obj, tableCellKey(row, col).toUtf8().constData());
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<double> tableFrameWidth(const NodeMetadata& metadata)
{
    const auto w = tableVariantNumber(metadata.value(table_keys::frameWidth));
    if (!w || !(*w > 0))
        return std::nullopt;
    return w;
}

QVariant tableCellMapWith(const NodeMetadata& metadata, const QString& key, int row, int col, const QVariant& value)
{
    OrderedJson obj = variantJsonObject(metadata.value(key)).value_or(OrderedJson::object());
    const std::string cell = tableCellKey(row, col).toStdString();
    if (value.isValid())
        obj[cell] = variantToJson(value);
    else
        obj.erase(cell);
    return QVariant::fromValue(OrderedJsonObject(std::move(obj)));
}

QVariant tableNumberList(const std::vector<double>& values)
{
    QVariantList list;
    for (double v : values)
        list << QVariant(qint64(std::llround(std::clamp(v, -1e9, 1e9))));
    return list;
}

} // namespace zn
