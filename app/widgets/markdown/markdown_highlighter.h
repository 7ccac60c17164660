#pragma once
#include <QColor>
#include <QSyntaxHighlighter>

namespace zn {

// Paints Markdown syntax in a source field as it is typed: headings, lists, tasks,
// quotes, callouts, rules, tables, fenced code and the inline marks. The colours follow
// the field's ink: dark ink gets the dark palette, light ink the light one. The text is
// never changed.
class MarkdownHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit MarkdownHighlighter(QTextDocument* document);

    void setInk(const QColor& ink);
    QColor ink() const { return _ink; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QColor _ink = Qt::black;
};

} // namespace zn
