#include "widgets/rich_editor/math/math_edit_dialog.h"

#include "core/typeset/math_typesetter.h"
#include "l10n/s.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zn {

namespace {

const QChar kMathSlot(0x2B1A);

QString mathDialogCss(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 2);
}

} // namespace

MathEditDialog::MathEditDialog(const QString& latex, bool isBlock, QColor surface, QColor ink, QColor accent,
                               QWidget* parent)
    : QDialog(parent), _ink(ink), _block(isBlock)
{
    setObjectName(QStringLiteral("mathEditDialog"));
    setModal(true);
    setWindowTitle(S::tr(QStringLiteral("Formula Editor"), QStringLiteral("公式编辑器")));
    setMinimumWidth(460);
    setStyleSheet(QStringLiteral("#mathEditDialog { background: %1; } QLabel { color: %2; }"
                                 "QPlainTextEdit { background: %3; color: %2; border: 1px solid %4; border-radius: 8px;"
                                 " font-family: monospace; padding: 6px; }"
                                 "QPushButton { color: %2; background: transparent; border: 1px solid %4;"
                                 " border-radius: 8px; padding: 5px 12px; }"
                                 "QPushButton:checked, QPushButton:default { background: %3; font-weight: 600; }")
                      .arg(surface.name(), ink.name(), mathDialogCss(accent, accent.alphaF()), mathDialogCss(ink, 0.25)));
    auto* col = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(windowTitle(), this), 1);
    _inline = new QPushButton(S::tr(QStringLiteral("Inline"), QStringLiteral("行内")), this);
    _blockButton = new QPushButton(S::tr(QStringLiteral("Block"), QStringLiteral("块级")), this);
    for (auto* b : {_inline, _blockButton}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    connect(_inline, &QPushButton::clicked, this, [this] { setBlockMode(false); });
    connect(_blockButton, &QPushButton::clicked, this, [this] { setBlockMode(true); });
    col->addLayout(top);
    _edit = new QPlainTextEdit(this);
    QString start = latex;
    start.remove(QChar(0x200B));
    _edit->setPlainText(start.trimmed());
    _edit->setMinimumHeight(90);
    col->addWidget(_edit);
    _preview = new QLabel(this);
    _preview->setObjectName(QStringLiteral("mathPreview"));
    _preview->setMinimumHeight(70);
    _preview->setAlignment(Qt::AlignCenter);
    col->addWidget(_preview);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), this);
    auto* ok = new QPushButton(S::tr(QStringLiteral("Insert"), QStringLiteral("插入")), this);
    ok->setObjectName(QStringLiteral("mathInsert"));
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { submit(); });
    connect(_edit, &QPlainTextEdit::textChanged, this, [this] { updatePreview(); });
    setBlockMode(isBlock);
    updatePreview();
    _edit->setFocus();
}

void MathEditDialog::setBlockMode(bool block)
{
    _block = block;
    _inline->setChecked(!block);
    _blockButton->setChecked(block);
    updatePreview();
}

void MathEditDialog::submit()
{
    const QString text = _edit->toPlainText();
    if (const int slot = int(text.indexOf(kMathSlot)); slot >= 0) {
        QTextCursor c = _edit->textCursor();
        c.setPosition(slot);
        c.setPosition(slot + 1, QTextCursor::KeepAnchor);
        _edit->setTextCursor(c);
        return;
    }
    _result = MathEditResult{_block, text.trimmed()};
    accept();
}

void MathEditDialog::updatePreview()
{
    const QString latex = _edit->toPlainText().trimmed();
    if (latex.isEmpty()) {
        _preview->setPixmap({});
        _preview->setText(S::tr(QStringLiteral("Type a LaTeX formula"), QStringLiteral("输入 LaTeX 公式")));
        return;
    }
    static MathTypesetter typesetter;
    const MathResult r = typesetter.typeset(latex, _block ? MathMode::Display : MathMode::Text, 22, _ink);
    if (const auto* err = std::get_if<MathParseError>(&r)) {
        Q_UNUSED(err);
        _preview->setPixmap({});
        _preview->setText(S::tr(QStringLiteral("The formula has an error"), QStringLiteral("公式有误")));
        return;
    }
    const MathBox& box = std::get<MathBox>(r);
    const qreal dpr = devicePixelRatioF();
    const QSizeF size(box.width() + 8, box.height() + box.depth() + 8);
    QPixmap pixmap((size * dpr).toSize());
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    box.paint(p, QPointF(4, 4 + box.height()));
    p.end();
    _preview->setText({});
    _preview->setPixmap(pixmap);
}

} // namespace zn
