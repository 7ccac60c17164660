#pragma once
#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zn {

// The find and replace card of the Markdown source: a find field with a match counter,
// previous, next and close, and a replace row that the expand button shows. It only
// reports what the user asks for; the owner searches and replaces.
class MarkdownFindBar : public QFrame {
    Q_OBJECT
public:
    explicit MarkdownFindBar(QWidget* parent = nullptr);

    void setReplaceVisible(bool visible);
    bool replaceVisible() const { return _replaceVisible; }
    void setMatches(int count, int index);
    void setColors(const QColor& ink, const QColor& paper);
    void focusQuery(); // focus with the query selected
    void clear();

    QLineEdit* queryField() const { return _query; }
    QLineEdit* replaceField() const { return _replace; }
    QLabel* counter() const { return _counter; }

Q_SIGNALS:
    void queryChanged(const QString& query);
    void replacementChanged(const QString& replacement);
    void nextRequested();
    void previousRequested();
    void replaceOneRequested();
    void replaceAllRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _query = nullptr;
    QLineEdit* _replace = nullptr;
    QLabel* _counter = nullptr;
    QToolButton* _expand = nullptr;
    QWidget* _replaceRow = nullptr;
    bool _replaceVisible = false;
    int _count = 0;
};

} // namespace zn
