#pragma once
#include <QObject>

namespace zn {

// Moves each time the block editor's input method could not map a position of the
// composition to the document. Open editor panes listen and secure their note at once,
// since the text that follows such a failure may not be what the user typed. One per
// process; UI thread only.
class ImeCorruptionTick : public QObject {
    Q_OBJECT
public:
    static ImeCorruptionTick& instance();
    int value() const { return _value; }
    void bump();

Q_SIGNALS:
    void moved(int value);

private:
    int _value = 0;
};

} // namespace zn
