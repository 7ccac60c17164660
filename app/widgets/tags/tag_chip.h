#pragma once
#include "widgets/tags/tag_chip_painter.h"

#include <QWidget>

#include <functional>

namespace zn {

// The pill that shows a tag everywhere: its look comes from the tag's style and the
// palette's brightness (or a forced one, as in the style editor's preview). Keeps no state
// of its own beyond its inputs. A click calls onTap; else, when selectable, onSelected
// with the opposite of the current selection.
class TagChip : public QWidget {
    Q_OBJECT
public:
    explicit TagChip(TagChipSpec spec, QWidget* parent = nullptr);
    static TagChip* fromStyle(const QString& label, const TagStyle& style, bool dense = false, QWidget* parent = nullptr);

    const TagChipSpec& spec() const { return _spec; }
    void setSpec(TagChipSpec spec);
    // Nothing: follow the palette. A value: always draw light or dark.
    void setForcedDark(std::optional<bool> dark);
    void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }
    void setOnSelected(std::function<void(bool)> onSelected) { _onSelected = std::move(onSelected); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isDark() const;
    void activate();

    TagChipSpec _spec;
    std::optional<bool> _forcedDark;
    std::function<void()> _onTap;
    std::function<void(bool)> _onSelected;
};

} // namespace zn
