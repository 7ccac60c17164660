#include "widgets/rich_editor/floating/note_preview_card.h"

#include "l10n/s.h"
#include "utils/color_utils.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zn {

namespace {

constexpr int kPreviewCardWidth = 320;
constexpr int kPreviewCardMaxHeight = 200;
constexpr int kPreviewCardMaxChars = 500;

// A text view that never fetches anything a note names (images, style sheets).
class PreviewCardText : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// The card's tags: a 6-pixel dot and the name in small subtle text, wrapping to new rows.
class PreviewCardTags : public QWidget {
public:
    PreviewCardTags(QList<NotePreviewTag> tags, QColor text, QWidget* parent)
        : QWidget(parent), _tags(std::move(tags)), _text(text)
    {
        QFont f = font();
        f.setPixelSize(11);
        setFont(f);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layoutRows(width, nullptr); }
    QSize sizeHint() const override { return {width(), layoutRows(width() > 0 ? width() : 296, nullptr)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        layoutRows(width(), &p);
    }

private:
    static constexpr int kDot = 6;
    static constexpr int kGap = 4;
    static constexpr int kSpacing = 10;
    static constexpr int kRowGap = 4;

    // Lays the chips out in rows of the width; paints them when given a painter. Answers the height.
    int layoutRows(int width, QPainter* p) const
    {
        const QFontMetrics fm(font());
        const int line = fm.height();
        int x = 0;
        int y = 0;
        for (const NotePreviewTag& tag : _tags) {
            // One pixel over the rounded advance, or a name that fits would be elided.
            const int nameWidth = std::min(fm.horizontalAdvance(tag.name) + 1, std::max(20, width - kDot - kGap));
            const int chip = kDot + kGap + nameWidth;
            if (x > 0 && x + chip > width) {
                x = 0;
                y += line + kRowGap;
            }
            if (p) {
                p->setPen(Qt::NoPen);
                p->setBrush(tag.dot);
                p->drawEllipse(QRectF(x, y + (line - kDot) / 2.0, kDot, kDot));
                p->setPen(_text);
                p->drawText(QRect(x + kDot + kGap, y, nameWidth, line), Qt::AlignVCenter | Qt::AlignLeft,
                            fm.elidedText(tag.name, Qt::ElideRight, nameWidth));
            }
            x += chip + kSpacing;
        }
        return _tags.isEmpty() ? 0 : y + line;
    }

    QList<NotePreviewTag> _tags;
    QColor _text;
};

QString previewCardAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c.name(QColor::HexArgb);
}

} // namespace

QString notePreviewCardMarkdown(const QString& content)
{
    QString text = content;
    if (text.size() > kPreviewCardMaxChars)
        text = text.left(kPreviewCardMaxChars) + QStringLiteral("\n\n")
               + S::tr(QStringLiteral("...(more content)"), QStringLiteral("...(更多内容)"));
    if (text.trimmed().isEmpty())
        return S::tr(QStringLiteral("_(empty note)_"), QStringLiteral("_(空笔记)_"));
    static const QRegularExpression image(QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)|<img[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    return text.replace(image, QStringLiteral("🖼 ") + S::tr(QStringLiteral("[Image]"), QStringLiteral("[图片]")));
}

QPoint notePreviewCardPos(QPoint pointer, QSize window)
{
    int x = pointer.x() + 16;
    int y = pointer.y() + 16;
    if (x + kPreviewCardWidth > window.width())
        x = pointer.x() - 330;
    if (y + kPreviewCardMaxHeight > window.height())
        y = pointer.y() - 210;
    return {x, y};
}

QFrame* showNotePreviewCard(QWidget* window, QPoint windowPos, const QString& title, const QString& content,
                            const QList<NotePreviewTag>& tags, QColor paper, QColor ink, QColor bodyInk)
{
    auto* card = new QFrame(window);
    card->setObjectName(QStringLiteral("notePreviewCard"));
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setStyleSheet(QStringLiteral("QFrame#notePreviewCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                       "QLabel { color: %3; background: transparent; }"
                                       "QTextBrowser { background: transparent; border: none; color: %4; }")
                            .arg(paper.name(), previewCardAlpha(ink, 0.15), ink.name(), previewCardAlpha(bodyInk, 0.9)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(floatingIcon(FloatingIcon::link, ink, 14).pixmap(14, 14));
    header->addWidget(icon);
    auto* heading = new QLabel(card);
    heading->setObjectName(QStringLiteral("notePreviewTitle"));
    QFont hf = heading->font();
    hf.setPixelSize(12);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setText(QFontMetrics(hf).elidedText(title, Qt::ElideRight, kPreviewCardWidth - 60));
    header->addWidget(heading, 1);
    column->addLayout(header);
    int tagsHeight = 0;
    if (!tags.isEmpty()) {
        // The paper's subtle ink, faded further.
        QColor subtle = QColor::fromRgba(KXgetSubtleInkColor(paper.rgba()));
        subtle.setAlphaF(subtle.alphaF() * 0.7f);
        auto* row = new PreviewCardTags(tags, subtle, card);
        row->setObjectName(QStringLiteral("notePreviewTags"));
        tagsHeight = row->heightForWidth(kPreviewCardWidth - 24);
        row->setFixedHeight(tagsHeight);
        column->addWidget(row);
        tagsHeight += column->spacing();
    }
    auto* body = new PreviewCardText(card);
    body->setObjectName(QStringLiteral("notePreviewBody"));
    body->setOpenLinks(false);
    body->setOpenExternalLinks(false);
    body->setFrameShape(QFrame::NoFrame);
    QFont bf = body->font();
    bf.setPixelSize(12);
    body->document()->setDefaultFont(bf);
    body->document()->setDocumentMargin(0);
    body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setMarkdown(notePreviewCardMarkdown(content));
    body->document()->setTextWidth(kPreviewCardWidth - 24); // measured at the card's width
    column->addWidget(body, 1);
    card->setFixedWidth(kPreviewCardWidth);
    const int wanted = 10 + 20 + 6 + tagsHeight + int(body->document()->size().height()) + 12;
    card->setFixedHeight(std::min(kPreviewCardMaxHeight, std::max(70, wanted)));
    card->move(notePreviewCardPos(windowPos, window->size()));
    card->show();
    card->raise();
    return card;
}

} // namespace zn
