#pragma once
#include <QColor>
#include <QWidget>

#include <functional>

class QTimer;
class QVariantAnimation;

namespace zn {

// What the handle needs of the side toolbox it opens and closes.
struct EdgeHandleToolbox {
    std::function<bool()> isOpen;
    std::function<void()> toggle;
    std::function<bool()> introShown;    // the introduction pulse was shown once already
    std::function<void()> markIntroShown;
};

// The slim tab on the right edge of the note page: a toolbox zone that opens and closes
// the side toolbox and an AI zone that hands its rectangle to the host. Until its
// introduction has been shown once, the tab pulses three times (1.5 s each), then the
// toolbox and the host are told. Colours are black or white at small opacities after the
// paper's lightness. The host calls toolboxChanged() when the toolbox opens or closes
// elsewhere. UI thread only.
class EditorEdgeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPulseMs = 1500;
    static constexpr int kPulses = 3;
    static constexpr int kToolboxZoneHeight = 48;
    static constexpr int kAiZoneHeight = 36;

    struct Config {
        const EdgeHandleToolbox* toolbox = nullptr; // outlives the handle; null: none
        QString paperColorHex;
        std::function<void()> onIntroShown;
        bool showToolboxZone = false;
        bool showAiZone = false;
        bool aiAvailable = false;
        std::function<void(const QRect& globalRect)> onAiTap;
    };

    explicit EditorEdgeHandle(Config config, QWidget* parent = nullptr);
    ~EditorEdgeHandle() override;

    // New settings from the host; the pulse is not started again.
    void setConfig(Config config);
    const Config& config() const { return _config; }
    void toolboxChanged();

    bool hasToolboxZone() const { return _config.showToolboxZone && _config.toolbox; }
    bool hasAiZone() const { return _config.showAiZone; }
    bool isDarkPaper() const;
    bool isToolboxOpen() const;
    bool isPulsing() const;
    int pulseCount() const { return _pulseCount; }
    double tabOpacity() const;
    // The width the tab heads for (12, or 14 while hovered or the toolbox is open).
    int targetTabWidth() const;
    QColor tabFill() const;
    QRect toolboxZoneRect() const; // in the handle's coordinates; empty without the zone
    QRect aiZoneRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Zone { none, toolbox, ai };
    Zone zoneAt(QPoint p) const;
    void setHoveredZone(Zone zone);
    void animateWidth();
    void onPulseFinished();
    QColor tone(double lightOpacity, double darkOpacity) const;
    QColor aiTone() const;

    Config _config;
    bool _hovering = false;
    bool _toolboxZoneHovered = false;
    bool _aiZoneHovered = false;
    int _pulseCount = 0;
    QVariantAnimation* _breathing = nullptr;
    QVariantAnimation* _width = nullptr;
    double _shownWidth = 12;
    QTimer* _tooltip = nullptr;
};

} // namespace zn
