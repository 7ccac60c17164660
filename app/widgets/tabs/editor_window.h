#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

class EditorPane;
class NoteEntry;
struct AppSettings;
struct EditorPaneServices;

// A note edited in a top-level window of its own, beside the main window in the same
// process. Its pane stores the note like a tab's would; closing the window (or close())
// stores what the pane holds first and keeps the window open when that fails.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{1200, 800};

    // Pasted images become attachments through the main window: bytes and name → the link.
    using ImportImage = std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)>;

    EditorWindow(qint64 windowId, std::shared_ptr<NoteEntry> note, AppSettings settings, EditorPaneServices services,
                 ImportImage importImage = {}, QWidget* parent = nullptr);
    ~EditorWindow() override;

    qint64 windowId() const { return _id; }
    QString noteId() const;
    std::shared_ptr<NoteEntry> note() const { return _note; }
    EditorPane* pane() const { return _pane; }
    // Stores the note and closes the window; false (the window stays) when storing failed.
    QCoro::Task<bool> flushAndClose();
    // Where a new editor window goes beside a main window at this position.
    static QPoint placeBeside(std::optional<QPoint> mainWindowPos);

Q_SIGNALS:
    void closed(qint64 windowId, const QString& noteId);
    void notice(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    qint64 _id;
    std::shared_ptr<NoteEntry> _note;
    QPointer<EditorPane> _pane;
    bool _closeAgreed = false;
    bool _closing = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
