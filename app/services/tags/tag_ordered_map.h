#pragma once
#include <QHash>
#include <QStringList>

namespace zn {

// A text-keyed map that iterates in insertion order (the order every stored tag document
// and every query result follows). Lookups are hashed; removal is linear.
template <typename V>
class TagOrderedMap {
public:
    bool contains(const QString& key) const { return _values.contains(key); }
    const V* find(const QString& key) const
    {
        auto it = _values.constFind(key);
        return it == _values.cend() ? nullptr : &*it;
    }
    V* find(const QString& key)
    {
        auto it = _values.find(key);
        return it == _values.end() ? nullptr : &*it;
    }
    V value(const QString& key, const V& fallback = V()) const { return _values.value(key, fallback); }
    // Inserts at the end, or replaces in place.
    void insert(const QString& key, V value)
    {
        if (!_values.contains(key))
            _keys.append(key);
        _values.insert(key, std::move(value));
    }
    V& operator[](const QString& key)
    {
        if (!_values.contains(key))
            _keys.append(key);
        return _values[key];
    }
    bool remove(const QString& key)
    {
        if (!_values.remove(key))
            return false;
        _keys.removeOne(key);
        return true;
    }
    template <typename Pred>
    void removeIf(Pred pred)
    {
        QStringList kept;
        kept.reserve(_keys.size());
        for (const QString& k : std::as_const(_keys)) {
            if (pred(k, _values[k]))
                _values.remove(k);
            else
                kept.append(k);
        }
        _keys = std::move(kept);
    }
    void clear()
    {
        _keys.clear();
        _values.clear();
    }
    const QStringList& keys() const { return _keys; }
    qsizetype size() const { return _keys.size(); }
    bool isEmpty() const { return _keys.isEmpty(); }
    bool operator==(const TagOrderedMap& other) const { return _keys == other._keys && _values == other._values; }

private:
    QStringList _keys;
    QHash<QString, V> _values;
};

} // namespace zn
