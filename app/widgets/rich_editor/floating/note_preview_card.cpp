#include "widgets/rich_editor/floating/note_preview_card.h"

#include "l10n/s.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
                            QColor paper, QColor ink, QColor bodyInk)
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
    const int wanted = 10 + 20 + 6 + int(body->document()->size().height()) + 12;
    card->setFixedHeight(std::min(kPreviewCardMaxHeight, std::max(70, wanted)));
    card->move(notePreviewCardPos(windowPos, window->size()));
    card->show();
    card->raise();
    return card;
}

} // namespace zn
