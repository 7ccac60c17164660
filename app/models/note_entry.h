#pragma once
#include "models/note_meta.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

namespace zn {

// A note held in memory: its file, metadata and body. Setters mark the entry dirty;
// title, pinned and tag changes also notify listeners (the views showing the note).
// Copies carry the data but not the listeners.
class NoteEntry {
public:
    NoteEntry() = default;
    NoteEntry(QString filePath, NoteMeta meta, QString body, std::optional<QDateTime> updated = std::nullopt,
              bool isEncrypted = false);
    NoteEntry(const NoteEntry& other);
    NoteEntry& operator=(const NoteEntry& other);

    QString filePath;
    NoteMeta meta;
    bool dirty = false;
    bool isEncrypted = false;

    // The file name less one of ".md.enc", ".enc" or ".md".
    QString id() const;
    static QString idFromFileName(const QString& pathOrName);

    QString title() const { return meta.title; }
    void setTitle(const QString& title);
    const QString& text() const { return _body; }
    void setBody(const QString& body, qint64 nowMs);
    void setPinned(bool pinned);
    QStringList tags() const { return meta.deriveTagsFromV2(); }
    void setTags(const QStringList& names, qint64 nowMs);
    QDateTime updated() const;
    void setUpdated(const QDateTime& dt);

    int addListener(std::function<void()> listener);
    void removeListener(int handle);

private:
    void notify();

    QString _body;
    std::vector<std::pair<int, std::function<void()>>> _listeners;
    int _nextListener = 1;
};

} // namespace zn
