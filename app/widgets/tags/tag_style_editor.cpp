#include "widgets/tags/tag_style_editor.h"

#include "l10n/s.h"
#include "services/tags/tag_presets.h"
#include "services/tags/tag_service_v2.h"
#include "widgets/library/pill_chip.h"
#include "widgets/tags/tag_chip.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zn {

namespace {

const QList<QStringList>& styleEditorGradients()
{
    static const QList<QStringList> g = {{"#F59E0B", "#EF4444"}, {"#06B6D4", "#3B82F6"}, {"#10B981", "#059669"},
                                         {"#8B5CF6", "#EC4899"}, {"#1E3A8A", "#7C3AED"}};
    return g;
}

const QList<SemanticColor>& styleEditorQuickColors()
{
    static const QList<SemanticColor> c = {SemanticColor::neutral, SemanticColor::primary, SemanticColor::success,
                                           SemanticColor::warning, SemanticColor::danger,  SemanticColor::info,
                                           SemanticColor::work,    SemanticColor::creative};
    return c;
}

bool styleEditorValidHex(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return re.match(text).hasMatch();
}

QLabel* styleEditorHeading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    return l;
}

QIcon styleEditorSwatch(const QBrush& brush, bool selected, const QColor& ring)
{
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(brush);
    p.setPen(selected ? QPen(ring, 2.5) : QPen(Qt::NoPen));
    p.drawEllipse(QRectF(2, 2, 24, 24));
    if (selected) {
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(9, 14), QPointF(13, 18), QPointF(20, 10)}));
    }
    return QIcon(pm);
}

std::optional<double> styleEditorSlider(const QSlider* s, double scale, int unsetAt)
{
    return s->value() == unsetAt ? std::nullopt : std::optional<double>(s->value() / scale);
}

} // namespace

TagStyleEditor* TagStyleEditor::showFor(QWidget* parent, TagServiceV2* service, const QString& tagId)
{
    auto* editor = new TagStyleEditor(service, tagId, parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    editor->QDialog::show();
    return editor;
}

TagStyleEditor::TagStyleEditor(TagServiceV2* service, QString tagId, QWidget* parent)
    : QDialog(parent), _service(service), _tagId(std::move(tagId)), _chinese(S::isZh())
{
    setObjectName(QStringLiteral("tagStyleEditor"));
    setWindowTitle(tr2("Edit Style", "修改样式"));
    resize(480, 680);
    _previewDark = palette().color(QPalette::Window).lightness() < 128;
    _tagName = _tagId;
    if (_service) {
        if (const auto node = _service->getTag(_tagId))
            _tagName = node->name;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);

    auto* title = new QLabel(QStringLiteral("<b>%1</b><br><small>%2</small>")
                                 .arg(tr2("Edit Style", "修改样式"), _tagName.toHtmlEscaped()),
                             this);
    layout->addWidget(title);

    // Sticky preview.
    auto* previewRow = new QHBoxLayout;
    previewRow->addWidget(new QLabel(tr2("Preview", "预览"), this));
    auto* previewBox = new QWidget(this);
    previewBox->setObjectName(QStringLiteral("tagStylePreviewBox"));
    previewBox->setAutoFillBackground(true);
    previewBox->setMinimumHeight(56);
    auto* boxLayout = new QHBoxLayout(previewBox);
    _preview = TagChip::fromStyle(_tagName, TagStyle(), false, previewBox);
    boxLayout->addStretch(1);
    boxLayout->addWidget(_preview);
    boxLayout->addStretch(1);
    previewRow->addWidget(previewBox, 1);
    _themeButton = new QToolButton(this);
    _themeButton->setToolTip(tr2("Preview theme", "预览主题"));
    _themeButton->setAutoRaise(true);
    connect(_themeButton, &QToolButton::clicked, this, [this] {
        _previewDark = !_previewDark;
        refresh();
    });
    previewRow->addWidget(_themeButton);
    layout->addLayout(previewRow);

    _tabs = new QTabWidget(this);
    _tabs->addTab(buildStyleTab(), tr2("Style", "样式"));
    _tabs->addTab(buildTextureTab(), tr2("Texture", "质感"));
    _tabs->addTab(buildRulesTab(), tr2("Rules && Info", "规则与信息"));
    layout->addWidget(_tabs, 1);

    auto* actions = new QHBoxLayout;
    auto* reset = new QPushButton(tr2("Reset to Default", "重置为默认"), this);
    auto* cancel = new QPushButton(tr2("Cancel", "取消"), this);
    auto* saveButton = new QPushButton(tr2("Save", "保存"), this);
    saveButton->setObjectName(QStringLiteral("tagStyleSave"));
    saveButton->setDefault(true);
    actions->addWidget(reset);
    actions->addStretch(1);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    layout->addLayout(actions);
    connect(reset, &QPushButton::clicked, this, &TagStyleEditor::resetToDefault);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    loadCurrent();
}

QString TagStyleEditor::tr2(const char* en, const char* zh) const
{
    return _chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

QWidget* TagStyleEditor::buildStyleTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setSpacing(10);

    v->addWidget(styleEditorHeading(tr2("Style Presets", "样式预设"), page));
    auto* presetHost = new QWidget(page);
    auto* presets = new ChipFlowLayout(presetHost, 10);
    for (const TagStylePreset& preset : builtInTagPresets(_chinese)) {
        const QString label = preset.style.icon.type == TagIconType::emoji && preset.style.icon.value
                                  ? *preset.style.icon.value
                                  : preset.name.section(QStringLiteral(" / "), 0, 0);
        auto* chip = TagChip::fromStyle(label, preset.style, true, presetHost);
        chip->setObjectName(QStringLiteral("tagPreset:") + preset.id);
        chip->setToolTip(preset.name);
        chip->setFocusPolicy(Qt::TabFocus);
        chip->setOnTap([this, style = preset.style] { applyStyle(style); });
        presets->addWidget(chip);
    }
    v->addWidget(presetHost);

    v->addWidget(styleEditorHeading(tr2("Variant", "变体样式"), page));
    auto* variantHost = new QWidget(page);
    auto* variants = new ChipFlowLayout(variantHost, 8);
    const std::pair<const char*, const char*> variantNames[] = {{"Filled", "填充"}, {"Outlined", "描边"},
                                                                {"Soft", "柔和"},   {"Ghost", "幽灵"},
                                                                {"Glass", "玻璃"},  {"Gradient", "渐变"}};
    for (int i = 0; i < 6; ++i) {
        auto* chip = new PillChip(tr2(variantNames[i].first, variantNames[i].second), variantHost);
        connect(chip, &PillChip::clicked, this, [this, i] {
            _working.variant = PillVariant(i);
            refresh();
        });
        _variantChips.append(chip);
        variants->addWidget(chip);
    }
    v->addWidget(variantHost);

    _gradientSection = new QWidget(page);
    auto* gv = new QVBoxLayout(_gradientSection);
    gv->setContentsMargins(0, 0, 0, 0);
    gv->addWidget(styleEditorHeading(tr2("Gradient", "渐变"), _gradientSection));
    auto* gradRow = new QHBoxLayout;
    for (const QStringList& colors : styleEditorGradients()) {
        auto* b = new QToolButton(_gradientSection);
        b->setFixedSize(60, 32);
        b->setIconSize(QSize(56, 28));
        connect(b, &QToolButton::clicked, this, [this, colors] {
            _working.gradient = GradientSpec{colors, 135, GradientType::linear};
            refresh();
        });
        _gradientSwatches.append(b);
        gradRow->addWidget(b);
    }
    gradRow->addStretch(1);
    gv->addLayout(gradRow);
    v->addWidget(_gradientSection);

    v->addWidget(styleEditorHeading(tr2("Shape", "形状"), page));
    auto* shapeRow = new QHBoxLayout;
    const std::pair<const char*, const char*> shapeNames[] = {{"Rounded", "圆角"}, {"Capsule", "胶囊"}, {"Square", "方形"}};
    for (int i = 0; i < 3; ++i) {
        auto* chip = new PillChip(tr2(shapeNames[i].first, shapeNames[i].second), page);
        connect(chip, &PillChip::clicked, this, [this, i] {
            _working.shape = PillShape(i);
            _working.borderRadius.reset();
            refresh();
        });
        _shapeChips.append(chip);
        shapeRow->addWidget(chip);
    }
    shapeRow->addStretch(1);
    v->addLayout(shapeRow);

    _colorSection = new QWidget(page);
    auto* cv = new QVBoxLayout(_colorSection);
    cv->setContentsMargins(0, 0, 0, 0);
    cv->addWidget(styleEditorHeading(tr2("Color", "颜色"), _colorSection));
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(6);
    for (SemanticColor c : styleEditorQuickColors()) {
        auto* b = new QToolButton(_colorSection);
        b->setAutoRaise(true);
        b->setIconSize(QSize(28, 28));
        b->setToolTip(semanticColorName(c));
        connect(b, &QToolButton::clicked, this, [this, c] {
            _working.semantic = c;
            _working.colorHex.reset();
            refresh();
        });
        _colorSwatches.append(b);
        colorRow->addWidget(b);
    }
    colorRow->addStretch(1);
    cv->addLayout(colorRow);
    _hex = new QLineEdit(_colorSection);
    _hex->setPlaceholderText(QStringLiteral("#RRGGBB"));
    _hex->setAccessibleName(tr2("Custom Color", "自定义颜色"));
    connect(_hex, &QLineEdit::editingFinished, this, [this] {
        const QString text = _hex->text().trimmed();
        if (styleEditorValidHex(text)) {
            _working.colorHex = text;
            _working.semantic.reset();
            refresh();
        }
    });
    connect(_hex, &QLineEdit::textChanged, this, [this](const QString& text) {
        _hex->setToolTip(text.isEmpty() || styleEditorValidHex(text) ? QString() : QStringLiteral("#RRGGBB"));
    });
    cv->addWidget(_hex);
    v->addWidget(_colorSection);

    v->addWidget(styleEditorHeading(tr2("Icon", "图标"), page));
    _emoji = new QLineEdit(page);
    _emoji->setPlaceholderText(tr2("Emoji or icon name (star, check, book…)", "表情或图标名（star、check、book…）"));
    connect(_emoji, &QLineEdit::editingFinished, this, [this] {
        const QString text = _emoji->text().trimmed();
        if (text.isEmpty())
            _working.icon = {};
        else if (TagIcon::availableIcons().contains(text))
            _working.icon = TagIcon::material(text);
        else
            _working.icon = TagIcon::emoji(text);
        refresh();
    });
    v->addWidget(_emoji);
    v->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

QWidget* TagStyleEditor::buildTextureTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto slider = [this, page](int max) {
        auto* s = new QSlider(Qt::Horizontal, page);
        s->setRange(0, max);
        connect(s, &QSlider::valueChanged, this, [this] {
            if (!_loading)
                refresh();
        });
        return s;
    };
    _glow = slider(100);
    _elevation = slider(8);
    _opacity = slider(100);
    _border = slider(3);
    _fontScale = slider(140);
    _fontScale->setMinimum(80);
    _fontWeight = new QSpinBox(page);
    _fontWeight->setRange(0, 900);
    _fontWeight->setSingleStep(100);
    _fontWeight->setSpecialValueText(tr2("Default", "默认"));
    connect(_fontWeight, &QSpinBox::valueChanged, this, [this] {
        if (!_loading)
            refresh();
    });
    _bgHex = new QLineEdit(page);
    _textHex = new QLineEdit(page);
    for (QLineEdit* e : {_bgHex, _textHex}) {
        e->setPlaceholderText(QStringLiteral("#RRGGBB"));
        connect(e, &QLineEdit::editingFinished, this, [this] { refresh(); });
    }
    form->addRow(styleEditorHeading(tr2("Effects", "效果"), page));
    form->addRow(tr2("Glow", "光晕"), _glow);
    form->addRow(tr2("Elevation", "阴影高度"), _elevation);
    form->addRow(tr2("Opacity", "不透明度"), _opacity);
    form->addRow(tr2("Border width", "边框宽度"), _border);
    form->addRow(styleEditorHeading(tr2("Color overrides", "颜色覆盖"), page));
    form->addRow(tr2("Background", "背景"), _bgHex);
    form->addRow(tr2("Text", "文字"), _textHex);
    form->addRow(styleEditorHeading(tr2("Typography", "字体排版"), page));
    form->addRow(tr2("Font scale", "字号缩放"), _fontScale);
    form->addRow(tr2("Font weight", "字重"), _fontWeight);
    return page;
}

QWidget* TagStyleEditor::buildRulesTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addWidget(styleEditorHeading(tr2("Aliases (one per line)", "别名（每行一个）"), page));
    _aliases = new QPlainTextEdit(page);
    _aliases->setMaximumHeight(90);
    v->addWidget(_aliases);
    v->addWidget(styleEditorHeading(tr2("Description", "描述"), page));
    _description = new QLineEdit(page);
    v->addWidget(_description);
    _rulesOn = new QCheckBox(tr2("Dynamic rules", "动态规则"), page);
    _inherit = new QCheckBox(tr2("Children inherit this style", "子标签继承此样式"), page);
    _strike = new QCheckBox(tr2("Strike through when completed", "完成时划线"), page);
    _depthBar = new QCheckBox(tr2("Show depth indicator", "显示层级指示"), page);
    _urgentHours = new QSpinBox(page);
    _urgentHours->setRange(0, 720);
    _urgentHours->setSpecialValueText(tr2("Default (24 h)", "默认（24 小时）"));
    for (QCheckBox* c : {_rulesOn, _inherit, _strike, _depthBar}) {
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!_loading)
                refresh();
        });
        v->addWidget(c);
    }
    auto* urgentRow = new QHBoxLayout;
    urgentRow->addWidget(new QLabel(tr2("Urgent within hours", "紧急时限（小时）"), page));
    urgentRow->addWidget(_urgentHours);
    v->addLayout(urgentRow);
    v->addStretch(1);
    return page;
}

void TagStyleEditor::loadCurrent()
{
    TagStyle style;
    if (_service) {
        style = _service->getStyle(_tagId);
        if (const auto node = _service->getTag(_tagId)) {
            _aliases->setPlainText(node->aliases.join(QLatin1Char('\n')));
            _description->setText(node->description.value_or(QString()));
        }
    }
    applyStyle(style);
    _loading = true;
    _dynamicOn = style.dynamic && !style.dynamic->isEmpty();
    _rulesOn->setChecked(_dynamicOn);
    if (style.dynamic) {
        const DynamicStyle& d = *style.dynamic;
        _inherit->setChecked(!d.hierarchyBased || d.hierarchyBased->inheritFromParent);
        _depthBar->setChecked(d.hierarchyBased && d.hierarchyBased->showDepthIndicator);
        _strike->setChecked(d.stateBased && d.stateBased->completedStrikethrough);
        _urgentHours->setValue(d.timeBased && d.timeBased->urgentWithinHours ? int(*d.timeBased->urgentWithinHours) : 0);
        _rules = d;
    } else {
        _inherit->setChecked(true);
    }
    _loading = false;
    refresh();
}

void TagStyleEditor::applyStyle(const TagStyle& style)
{
    _loading = true;
    _working.semantic = style.semantic;
    _working.colorHex = style.colorHex;
    _working.variant = style.variant;
    _working.shape = style.shape;
    _working.icon = style.icon;
    _working.gradient = style.gradient;
    _working.borderRadius = style.borderRadius;
    _working.letterSpacing = style.letterSpacing;
    _glow->setValue(int(std::lround(style.glowIntensity.value_or(0) * 100)));
    _elevation->setValue(int(std::lround(style.elevation.value_or(0))));
    _opacity->setValue(style.opacity ? int(std::lround(*style.opacity * 100)) : 100);
    _border->setValue(int(std::lround(style.borderWidth.value_or(0))));
    _fontScale->setValue(style.fontScale ? int(std::lround(*style.fontScale * 100)) : 100);
    _fontWeight->setValue(int(style.fontWeight.value_or(0)));
    _bgHex->setText(style.bgHex.value_or(QString()));
    _textHex->setText(style.textHex.value_or(QString()));
    _hex->setText(style.colorHex.value_or(QString()));
    _emoji->setText(style.icon.type == TagIconType::none ? QString() : style.icon.value.value_or(QString()));
    _loading = false;
    refresh();
}

void TagStyleEditor::resetToDefault()
{
    _rulesOn->setChecked(false);
    _inherit->setChecked(true);
    _strike->setChecked(false);
    _depthBar->setChecked(false);
    _urgentHours->setValue(0);
    applyStyle(TagStyle());
}

TagStyle TagStyleEditor::currentStyle() const
{
    TagStyle s = _working;
    s.glowIntensity = styleEditorSlider(_glow, 100.0, 0);
    s.elevation = styleEditorSlider(_elevation, 1.0, 0);
    s.opacity = styleEditorSlider(_opacity, 100.0, 100);
    s.borderWidth = styleEditorSlider(_border, 1.0, 0);
    s.fontScale = styleEditorSlider(_fontScale, 100.0, 100);
    s.fontWeight = _fontWeight->value() == 0 ? std::nullopt : std::optional<qint64>(_fontWeight->value());
    const QString bg = _bgHex->text().trimmed();
    const QString fg = _textHex->text().trimmed();
    s.bgHex = bg.isEmpty() ? std::nullopt : std::optional(bg);
    s.textHex = fg.isEmpty() ? std::nullopt : std::optional(fg);
    s.priority = 0;
    s.accessibilityLabel.reset();
    s.dynamic.reset();
    if (_rulesOn->isChecked()) {
        DynamicStyle d;
        if (_urgentHours->value() > 0 || (_rules.timeBased && (_rules.timeBased->urgentColor || _rules.timeBased->overdueColor ||
                                                               _rules.timeBased->pulseWhenUrgent))) {
            TimeBasedStyle t = _rules.timeBased.value_or(TimeBasedStyle{});
            t.urgentWithinHours = _urgentHours->value() > 0 ? std::optional<qint64>(_urgentHours->value()) : std::nullopt;
            d.timeBased = t;
        }
        if (_strike->isChecked() || (_rules.stateBased && (_rules.stateBased->completedOpacity || _rules.stateBased->archivedOpacity))) {
            StateBasedStyle st = _rules.stateBased.value_or(StateBasedStyle{});
            st.completedStrikethrough = _strike->isChecked();
            d.stateBased = st;
        }
        const bool darken = _rules.hierarchyBased && _rules.hierarchyBased->depthDarkenPercent;
        if (!_inherit->isChecked() || _depthBar->isChecked() || darken) {
            HierarchyStyle h = _rules.hierarchyBased.value_or(HierarchyStyle{});
            h.inheritFromParent = _inherit->isChecked();
            h.showDepthIndicator = _depthBar->isChecked();
            d.hierarchyBased = h;
        }
        s.dynamic = d;
    }
    return s;
}

void TagStyleEditor::refresh()
{
    if (_loading)
        return;
    const TagStyle style = currentStyle();
    const bool appDark = palette().color(QPalette::Window).lightness() < 128;
    QPalette previewPal = palette();
    previewPal.setColor(QPalette::Window, _previewDark ? QColor(0xFF1E1E1E) : QColor(Qt::white));
    if (QWidget* box = _preview->parentWidget())
        box->setPalette(previewPal);
    TagChipSpec spec = _preview->spec();
    spec.style = style;
    _preview->setSpec(spec);
    _preview->setForcedDark(_previewDark);
    _themeButton->setText(_previewDark ? QStringLiteral("\u263E") : QStringLiteral("\u2600"));
    for (int i = 0; i < _variantChips.size(); ++i)
        _variantChips[i]->setSelected(int(style.variant) == i);
    for (int i = 0; i < _shapeChips.size(); ++i)
        _shapeChips[i]->setSelected(int(style.shape) == i);
    const bool gradient = style.variant == PillVariant::gradient;
    _gradientSection->setVisible(gradient);
    _colorSection->setVisible(!gradient);
    const QColor ring = palette().color(QPalette::Highlight);
    for (int i = 0; i < _colorSwatches.size(); ++i) {
        const SemanticColor c = styleEditorQuickColors()[i];
        const ColorPair pair = semanticPalette(c);
        _colorSwatches[i]->setIcon(styleEditorSwatch(appDark ? pair.dark : pair.light,
                                                     !style.colorHex && style.semantic == c, ring));
    }
    for (int i = 0; i < _gradientSwatches.size(); ++i) {
        const QStringList& colors = styleEditorGradients()[i];
        QPixmap pm(56, 28);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 56, 28);
        g.setColorAt(0, QColor(colors[0]));
        g.setColorAt(1, QColor(colors[1]));
        p.setBrush(g);
        const bool selected = style.gradient && style.gradient->colors.join(QString()) == colors.join(QString());
        p.setPen(selected ? QPen(ring, 2) : QPen(Qt::NoPen));
        p.drawRoundedRect(QRectF(1, 1, 54, 26), 6, 6);
        p.end();
        _gradientSwatches[i]->setIcon(QIcon(pm));
    }
}

QCoro::Task<void> TagStyleEditor::save()
{
    QPointer<TagStyleEditor> self(this);
    QPointer<TagServiceV2> service = _service;
    if (!service)
        co_return;
    const QString tagId = _tagId;
    const TagStyle style = currentStyle();
    QStringList aliases;
    for (const QString& line : _aliases->toPlainText().trimmed().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            aliases.append(line.trimmed());
    }
    const QString desc = _description->text().trimmed();
    auto setting = service->setStyle(tagId, style);
    co_await setting;
    if (!service)
        co_return;
    auto aliasing = service->updateTagAliases(tagId, aliases);
    co_await aliasing;
    if (!service)
        co_return;
    auto describing = service->updateTagDescription(tagId, desc.isEmpty() ? std::nullopt : std::optional(desc));
    co_await describing;
    if (self)
        self->accept();
}

} // namespace zn
