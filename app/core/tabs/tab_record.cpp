#include "core/tabs/tab_record.h"

#include "models/note_entry.h"

#include <algorithm>

namespace zn {

TabRecord::Note TabRecord::current() const { return isValid(_active) ? _tabs[size_t(_active)] : nullptr; }

TabRecord::Note TabRecord::at(int index) const { return isValid(index) ? _tabs[size_t(index)] : nullptr; }

int TabRecord::indexOfPath(const QString& path) const
{
    for (int i = 0; i < count(); ++i)
        if (_tabs[size_t(i)]->filePath == path)
            return i;
    return -1;
}

QStringList TabRecord::paths() const
{
    QStringList out;
    out.reserve(count());
    for (const Note& n : _tabs)
        out.append(n->filePath);
    return out;
}

void TabRecord::openAndActivate(Note note)
{
    if (!note)
        return;
    const int existing = indexOfPath(note->filePath);
    if (existing >= 0) {
        _active = existing;
        return;
    }
    _tabs.push_back(std::move(note));
    _active = count() - 1;
}

bool TabRecord::activate(int index)
{
    if (!isValid(index))
        return false;
    _active = index;
    return true;
}

bool TabRecord::removeAt(int r)
{
    if (!isValid(r))
        return false;
    _tabs.erase(_tabs.begin() + r);
    const int n = count();
    if (n == 0)
        _active = 0;
    else if (_active >= n)
        _active = n - 1;
    else if (r < _active)
        --_active;
    // r == active: the right neighbour moved into place; r > active: nothing changes.
    return true;
}

bool TabRecord::keepOnly(int index)
{
    if (!isValid(index))
        return false;
    Note kept = _tabs[size_t(index)];
    _tabs = {std::move(kept)};
    _active = 0;
    return true;
}

bool TabRecord::removeRightOf(int index)
{
    if (index < 0 || index >= count() - 1)
        return false;
    _tabs.erase(_tabs.begin() + index + 1, _tabs.end());
    if (index < _active)
        _active = index;
    return true;
}

void TabRecord::reorder(int from, int to)
{
    if (!isValid(from) || !isValid(to) || from == to)
        return;
    if (from < to)
        --to;
    Note moved = _tabs[size_t(from)];
    _tabs.erase(_tabs.begin() + from);
    _tabs.insert(_tabs.begin() + to, std::move(moved));
    if (_active == from)
        _active = to;
    else if (from < _active && _active <= to)
        --_active;
    else if (to <= _active && _active < from)
        ++_active;
}

void TabRecord::previous()
{
    if (!_tabs.empty())
        _active = (_active + count() - 1) % count();
}

void TabRecord::next()
{
    if (!_tabs.empty())
        _active = (_active + 1) % count();
}

void TabRecord::restore(std::vector<Note> notes, int active)
{
    std::erase_if(notes, [](const Note& n) { return !n; });
    _tabs.clear();
    for (Note& n : notes)
        if (indexOfPath(n->filePath) < 0)
            _tabs.push_back(std::move(n));
    _active = _tabs.empty() ? 0 : std::clamp(active, 0, count() - 1);
}

void TabRecord::clear()
{
    _tabs.clear();
    _active = 0;
}

} // namespace zn
