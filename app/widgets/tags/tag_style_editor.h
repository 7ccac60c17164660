#pragma once
#include "services/tags/tag_service_v2.h"
#include "services/tags/tag_style.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace zn {

class PillChip;
class TagChip;

// The dialog in which the user changes how one tag looks: presets, variant, gradient,
// shape, colour, icon, effects, typography, rules and the tag's aliases and description.
// It works on a private copy shown live in the preview (light or dark at will) and writes
// through the tag service only on Save. The service must outlive the dialog.
class TagStyleEditor : public QDialog {
    Q_OBJECT
public:
    TagStyleEditor(TagServiceV2* service, QString tagId, QWidget* parent = nullptr);

    // Opens the editor (window-modal, deleted on close) and returns it.
    static TagStyleEditor* showFor(QWidget* parent, TagServiceV2* service, const QString& tagId);

    // The style the working values make.
    TagStyle currentStyle() const;
    void applyStyle(const TagStyle& style);
    void resetToDefault();
    QCoro::Task<void> save();

    TagChip* preview() const { return _preview; }
    QTabWidget* tabs() const { return _tabs; }
    QPlainTextEdit* aliasesField() const { return _aliases; }
    QLineEdit* descriptionField() const { return _description; }
    QLineEdit* hexField() const { return _hex; }
    PillChip* variantChip(PillVariant v) const { return _variantChips.value(int(v)); }
    PillChip* shapeChip(PillShape s) const { return _shapeChips.value(int(s)); }
    QToolButton* previewThemeButton() const { return _themeButton; }
    bool previewDark() const { return _previewDark; }

private:
    QWidget* buildStyleTab();
    QWidget* buildTextureTab();
    QWidget* buildRulesTab();
    void loadCurrent();
    void refresh();
    QString tr2(const char* en, const char* zh) const;

    QPointer<TagServiceV2> _service;
    QString _tagId;
    QString _tagName;
    TagStyle _working;
    bool _dynamicOn = false;
    DynamicStyle _rules;
    bool _previewDark = false;
    bool _chinese = false;

    TagChip* _preview = nullptr;
    QToolButton* _themeButton = nullptr;
    QTabWidget* _tabs = nullptr;
    QList<PillChip*> _variantChips;
    QList<PillChip*> _shapeChips;
    QList<QToolButton*> _colorSwatches;
    QList<QToolButton*> _gradientSwatches;
    QWidget* _gradientSection = nullptr;
    QWidget* _colorSection = nullptr;
    QLineEdit* _hex = nullptr;
    QLineEdit* _emoji = nullptr;
    QSlider* _glow = nullptr;
    QSlider* _elevation = nullptr;
    QSlider* _opacity = nullptr;
    QSlider* _border = nullptr;
    QSlider* _fontScale = nullptr;
    QSpinBox* _fontWeight = nullptr;
    QLineEdit* _bgHex = nullptr;
    QLineEdit* _textHex = nullptr;
    QPlainTextEdit* _aliases = nullptr;
    QLineEdit* _description = nullptr;
    QCheckBox* _rulesOn = nullptr;
    QCheckBox* _inherit = nullptr;
    QCheckBox* _strike = nullptr;
    QCheckBox* _depthBar = nullptr;
    QSpinBox* _urgentHours = nullptr;
    bool _loading = true; // until every control exists
};

} // namespace zn
