#pragma once
#include "core/typeset/math_typesetter.h"

#include <QHash>
#include <list>

namespace zn {

// Remembers the last `capacity` typeset formulas (boxes and parse errors alike), keyed by
// source, mode, pixel size and colour, so views that repaint often lay each formula out
// once. For the GUI thread only, like the fonts underneath; not thread-safe.
class MathBoxCache {
public:
    explicit MathBoxCache(int capacity = 512, MathTypesetter typesetter = MathTypesetter());

    MathResult get(const QString& latex, MathMode mode, qreal pixelSize, const QColor& color);

    int size() const { return int(_order.size()); }
    void clear();

private:
    struct Key {
        QString latex;
        MathMode mode;
        qint64 size64; // pixel size in 1/64 px
        QRgb color;
        bool operator==(const Key& o) const
        {
            return mode == o.mode && size64 == o.size64 && color == o.color && latex == o.latex;
        }
    };
    friend size_t qHash(const Key& k, size_t seed)
    {
        return qHashMulti(seed, k.latex, int(k.mode), k.size64, k.color);
    }
    struct Entry {
        Key key;
        MathResult result;
    };
    int _capacity;
    MathTypesetter _typesetter;
    std::list<Entry> _order; // most recent first
    QHash<Key, std::list<Entry>::iterator> _index;
};

} // namespace zn
