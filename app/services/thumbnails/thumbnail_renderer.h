#pragma once
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QPainter;

namespace zn {

// The style values a miniature uses (from the resolved note style).
struct ThumbnailStyle {
    QString paperColorHex = QStringLiteral("#EFF3E8");
    QString fontColorHex = QStringLiteral("#2A3420");
    std::optional<QString> fontFamily;
    QString paperStyle = QStringLiteral("blank");
    bool lined = false;
    QString lineColorHex = QStringLiteral("#E6E6E6");
    QString lineStyle = QStringLiteral("solid");
    double lineHeight = 1.7;
    bool showDecorations = true;
    double fontSize = 16.5;
    bool operator==(const ThumbnailStyle&) const = default;
};

// Everything a miniature shows, read from a note's primary JSON with its images decoded.
struct ThumbnailRenderInputs {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> authorLine;
    std::optional<QString> abstractText;
    std::optional<QString> headerPresetId;
    std::optional<QString> titleAlign;
    bool dropCap = false;
    QStringList tags;
    nlohmann::ordered_json root = nlohmann::ordered_json::array();
    nlohmann::ordered_json blocks = nlohmann::ordered_json::object();
    QHash<QString, QImage> images; // by resource id
    std::optional<QImage> cover;
    QColor paperColor;
    QColor fontColor;
    std::optional<QString> fontFamily;
    QString paperStyle;
    bool lined = false;
    QString lineColor;
    QString lineStyle;
    double lineHeight = 1.7;
    QHash<QString, QImage> diagramImages; // by block id, cached renders only
};

// Turns one note's primary JSON into a miniature: a PNG of the top of the note laid out
// on a 300 x 400 page, captured at pixel ratio 2. Two stages: prepareRenderInputs reads
// the document, fetches and decodes the images of the first blocks and applies the note's
// stored style override; paint/render draw the page. Never touches the vault itself: the
// caller hands it a resource reader. Painting only into QImage, so it runs headless.
class ThumbnailGenerator {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 400;
    static constexpr int kPixelRatio = 2;
    static constexpr int kInset = 14;
    static constexpr int kDefaultImageScanBlocks = 30;

    using ResourceReader = std::function<QCoro::Task<std::optional<QByteArray>>(QString resourceId)>;
    using TagNameLookup = std::function<std::optional<QString>(const QString& tagId)>;

    // Nothing when doc.root is not a list or doc.blocks not a map. JsonTypeError when a
    // meta text, meta.cover_image_id or note_id holds another JSON type.
    static QCoro::Task<std::optional<ThumbnailRenderInputs>> prepareRenderInputs(
        ResourceReader readResource, QHash<QString, QImage> diagramImages, nlohmann::ordered_json primary,
        ThumbnailStyle style, TagNameLookup tagName = {}, int imageScanMaxBlocks = kDefaultImageScanBlocks);
    // PNG bytes, or nothing when the document has no blocks or anything fails (logged).
    static QCoro::Task<std::optional<QByteArray>> render(ResourceReader readResource,
                                                         QHash<QString, QImage> diagramImages,
                                                         nlohmann::ordered_json primary, ThumbnailStyle style,
                                                         TagNameLookup tagName = {});
    // Draws the page in logical pixels (kWidth x height).
    static void paint(const ThumbnailRenderInputs& inputs, QPainter& painter, int height = kHeight,
                      int maxBlocks = kDefaultImageScanBlocks);
    static QImage renderImage(const ThumbnailRenderInputs& inputs);
    static std::optional<QByteArray> encodePng(const QImage& image);
    static QColor parseHexColor(const QString& text); // "#RRGGBB"/"RRGGBB"/"AARRGGBB"; else #FFEFF3E8
};

} // namespace zn
