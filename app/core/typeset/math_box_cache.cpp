#include "core/typeset/math_box_cache.h"

#include <cmath>

namespace zn {

MathBoxCache::MathBoxCache(int capacity, MathTypesetter typesetter)
    : _capacity(std::max(1, capacity)), _typesetter(typesetter)
{
}

MathResult MathBoxCache::get(const QString& latex, MathMode mode, qreal pixelSize, const QColor& color)
{
    Key key{latex, mode, qint64(std::llround(pixelSize * 64)), color.rgba()};
    auto found = _index.constFind(key);
    if (found != _index.constEnd()) {
        _order.splice(_order.begin(), _order, found.value());
        return _order.front().result;
    }
    MathResult result = _typesetter.typeset(latex, mode, pixelSize, color);
    _order.push_front(Entry{key, result});
    _index.insert(std::move(key), _order.begin());
    while (int(_order.size()) > _capacity) {
        _index.remove(_order.back().key);
        _order.pop_back();
    }
    return result;
}

void MathBoxCache::clear()
{
    _index.clear();
    _order.clear();
}

} // namespace zn
