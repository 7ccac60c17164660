#pragma once
#include "core/outline/backlink_source.h"

#include <QHash>

namespace zn::test {

// An in-memory link index: references added by hand, changed() on every edit.
class FakeBacklinkSource : public BacklinkSource {
public:
    bool initialized = true;
    QList<BacklinkRef> refs;
    QHash<QString, QStringList> byTitle;

    void link(const QString& from, const QString& to, std::optional<QString> block = std::nullopt,
              const QString& context = {})
    {
        refs << BacklinkRef{from, to, std::move(block), context};
        Q_EMIT changed();
    }
    bool isInitialized() const override { return initialized; }
    QList<BacklinkRef> backlinksTo(const QString& noteId) const override
    {
        QList<BacklinkRef> out;
        for (const auto& r : refs)
            if (r.targetNoteId == noteId)
                out << r;
        return out;
    }
    QList<BacklinkRef> outgoingLinksFrom(const QString& noteId) const override
    {
        QList<BacklinkRef> out;
        for (const auto& r : refs)
            if (r.noteId == noteId)
                out << r;
        return out;
    }
    QStringList backlinksForTitle(const QString& title) const override { return byTitle.value(title); }
};

} // namespace zn::test
