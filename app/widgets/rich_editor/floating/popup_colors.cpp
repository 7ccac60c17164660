#include "widgets/rich_editor/floating/popup_colors.h"

#include "core/editor/codec/text_style_helpers.h"
#include "l10n/s.h"

#include <cmath>

namespace zn {

namespace {

QColor popupArgb(quint32 v) { return QColor::fromRgba(v); }

double popupChannelLuminance(int c)
{
    const double s = c / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

} // namespace

QColor popupColorFromHex(const QString& hex, const QColor& fallback)
{
    if (hex.isEmpty())
        return fallback;
    QString s = hex.startsWith(QLatin1Char('#')) ? hex.mid(1) : hex;
    if (s.size() == 6)
        s.prepend(QStringLiteral("FF"));
    else if (s.size() != 8)
        s = QStringLiteral("FFFFFFFF");
    bool ok = false;
    const quint32 v = s.toUInt(&ok, 16);
    return ok ? popupArgb(v) : fallback;
}

QColor popupColorFromHexLoose(const QString& hex)
{
    if (hex.isEmpty())
        return popupArgb(0xFFFFFFFF);
    QString s = hex.trimmed().remove(QLatin1Char('#'));
    if (s.size() == 6)
        s.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong v = s.toULongLong(&ok, 16);
    return popupArgb(ok ? quint32(v & 0xFFFFFFFFu) : 0xFFFFFFFFu);
}

QColor popupInkFor(const QString& paperHex, const QString& fontColorHex)
{
    if (paperHex.isEmpty())
        return popupColorFromHex(fontColorHex, Qt::black);
    const QColor p = popupColorFromHex(paperHex, Qt::white);
    const double l = 0.2126 * popupChannelLuminance(p.red()) + 0.7152 * popupChannelLuminance(p.green())
                     + 0.0722 * popupChannelLuminance(p.blue());
    return l > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor popupPaperOr(const QString& paperHex, const QColor& themeColor)
{
    return paperHex.isEmpty() ? themeColor : popupColorFromHex(paperHex, themeColor);
}

QString colorLabelFor(const QString& name)
{
    struct L {
        const char* key;
        const char* en;
        const char* zh;
    };
    static const L kLabels[] = {
        {"yellow", "Yellow", "黄色"},    {"gold", "Gold", "金色"},      {"green", "Green", "绿色"},
        {"pink", "Pink", "粉色"},        {"blue", "Blue", "蓝色"},      {"orange", "Orange", "橙色"},
        {"purple", "Purple", "紫色"},    {"red", "Red", "红色"},        {"gray", "Gray", "灰色"},
        {"black", "Black", "黑色"},      {"peach", "Peach", "蜜桃"},    {"rose", "Rose", "玫红"},
        {"magenta", "Magenta", "洋红"},  {"lavender", "Lavender", "薰衣草"}, {"cyan", "Cyan", "青色"},
        {"teal", "Teal", "蓝绿"},        {"lime", "Lime", "黄绿"},      {"crimson", "Crimson", "深红"},
        {"amber", "Amber", "琥珀"},      {"brown", "Brown", "棕色"},    {"indigo", "Indigo", "青黛"},
        {"violet", "Violet", "紫罗兰"},
    };
    for (const L& l : kLabels)
        if (name == QLatin1String(l.key))
            return S::tr(QString::fromUtf8(l.en), QString::fromUtf8(l.zh));
    return name;
}

std::vector<ColorSwatchSpec> buildColorRow(bool highlight, const QStringList& keys)
{
    const auto& palette = highlight ? highlightPalette() : textColorPalette();
    std::vector<ColorSwatchSpec> row;
    for (const QString& key : keys)
        for (const auto& c : palette)
            if (c.name == key) {
                row.push_back({c.hex.mid(1), colorLabelFor(key)});
                break;
            }
    return row;
}

QString recentColorLabel(const QString& hex)
{
    const QString withHash = QLatin1Char('#') + hex;
    if (auto n = getHighlightColorName(withHash))
        return colorLabelFor(*n);
    if (auto n = getTextColorName(withHash))
        return colorLabelFor(*n);
    return hex;
}

void pushRecentColorHex(QStringList& list, const QString& hex)
{
    list.removeOne(hex);
    list.prepend(hex);
    while (list.size() > 3)
        list.removeLast();
}

QStringList highlightWarmKeys()
{
    return {QStringLiteral("yellow"), QStringLiteral("gold"), QStringLiteral("orange"), QStringLiteral("peach"),
            QStringLiteral("red"),    QStringLiteral("pink"), QStringLiteral("rose"),   QStringLiteral("magenta")};
}

QStringList highlightCoolKeys()
{
    return {QStringLiteral("purple"), QStringLiteral("lavender"), QStringLiteral("blue"),  QStringLiteral("cyan"),
            QStringLiteral("teal"),   QStringLiteral("green"),    QStringLiteral("lime"),  QStringLiteral("gray")};
}

QStringList textColorWarmKeys()
{
    return {QStringLiteral("red"),    QStringLiteral("crimson"), QStringLiteral("orange"), QStringLiteral("amber"),
            QStringLiteral("yellow"), QStringLiteral("green"),   QStringLiteral("teal"),   QStringLiteral("brown")};
}

QStringList textColorCoolKeys()
{
    return {QStringLiteral("blue"), QStringLiteral("indigo"), QStringLiteral("purple"), QStringLiteral("violet"),
            QStringLiteral("pink"), QStringLiteral("cyan"),   QStringLiteral("gray"),   QStringLiteral("black")};
}

} // namespace zn
