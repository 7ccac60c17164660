#include "widgets/editor_pane/history_viewer_dialog.h"

#include "core/editor_pane/draft_preview_text.h"
#include "l10n/s.h"
#include "services/vault/note_history_service.h"
#include "utils/log_categories.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace zn {

namespace {

QString historyTriggerLabel(const QString& trigger)
{
    if (trigger == QLatin1String("manual"))
        return S::tr(QStringLiteral("Saved"), QStringLiteral("手动保存"));
    if (trigger == QLatin1String("periodic"))
        return S::tr(QStringLiteral("Checkpoint"), QStringLiteral("定时保存"));
    if (trigger == QLatin1String("focusLoss"))
        return S::tr(QStringLiteral("Left the editor"), QStringLiteral("离开编辑器"));
    if (trigger == QLatin1String("exit"))
        return S::tr(QStringLiteral("Closed"), QStringLiteral("关闭时"));
    if (trigger == QLatin1String("beforeSwitch"))
        return S::tr(QStringLiteral("Before switching notes"), QStringLiteral("切换笔记前"));
    return trigger;
}

} // namespace

HistoryViewerDialog::HistoryViewerDialog(Config config, QWidget* parent)
    : QDialog(parent)
    , _config(std::move(config))
{
    setObjectName(QStringLiteral("historyViewerDialog"));
    const QString title = _config.noteTitle.trimmed().isEmpty()
                              ? S::tr(QStringLiteral("Untitled"), QStringLiteral("无标题"))
                              : _config.noteTitle.trimmed();
    setWindowTitle(S::tr(QStringLiteral("Version History"), QStringLiteral("版本历史")) + QStringLiteral(" — ") + title);
    resize(760, 480);

    auto* layout = new QVBoxLayout(this);
    _status = new QLabel(S::tr(QStringLiteral("Loading…"), QStringLiteral("正在加载…")), this);
    _status->setObjectName(QStringLiteral("historyStatus"));
    _status->setWordWrap(true);
    layout->addWidget(_status);

    auto* split = new QSplitter(Qt::Horizontal, this);
    _list = new QListWidget(split);
    _list->setObjectName(QStringLiteral("historyList"));
    _list->setAccessibleName(S::tr(QStringLiteral("Versions"), QStringLiteral("版本")));
    _preview = new QPlainTextEdit(split);
    _preview->setObjectName(QStringLiteral("historyPreview"));
    _preview->setReadOnly(true);
    _preview->setAccessibleName(S::tr(QStringLiteral("Version text"), QStringLiteral("版本内容")));
    split->addWidget(_list);
    split->addWidget(_preview);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(this);
    _restore = buttons->addButton(S::tr(QStringLiteral("Restore This Version"), QStringLiteral("恢复此版本")),
                                  QDialogButtonBox::AcceptRole);
    _restore->setObjectName(QStringLiteral("historyRestore"));
    _restore->setEnabled(false);
    QPushButton* close = buttons->addButton(S::tr(QStringLiteral("Close"), QStringLiteral("关闭")),
                                            QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("historyClose"));
    connect(_restore, &QPushButton::clicked, this, &HistoryViewerDialog::restoreSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(_list, &QListWidget::currentRowChanged, this, &HistoryViewerDialog::onRowChanged);
    _list->setFocus();
    auto loading = loadList();
    Q_UNUSED(loading);
}

QCoro::Task<void> HistoryViewerDialog::loadList()
{
    const QPointer<HistoryViewerDialog> self(this);
    HistoryMeta meta;
    QString error;
    try {
        auto reading = _config.history->getHistory(_config.vaultRoot, _config.noteId);
        meta = co_await reading;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _loaded = true;
    if (!error.isEmpty()) {
        qCWarning(lcEditor) << "[HistoryViewer] the history could not be read:" << error;
        _status->setText(S::tr(QStringLiteral("The history of this note could not be read."),
                               QStringLiteral("无法读取此笔记的历史。")));
        co_return;
    }
    if (meta.snapshots.isEmpty()) {
        _status->setText(S::tr(QStringLiteral("No earlier versions of this note yet."), QStringLiteral("此笔记还没有历史版本。")));
        co_return;
    }
    _status->setText(S::tr(QStringLiteral("Choose a version to see its text."), QStringLiteral("选择一个版本以查看其内容。")));
    const QLocale locale;
    for (const SnapshotMeta& s : meta.snapshots) {
        QString line = locale.toString(s.timestamp, QLocale::ShortFormat) + QStringLiteral("  ·  ")
                       + historyTriggerLabel(s.trigger);
        if (s.important)
            line.prepend(QStringLiteral("★ "));
        auto* item = new QListWidgetItem(line, _list);
        item->setData(Qt::UserRole, s.filename);
    }
    _list->setCurrentRow(0);
}

void HistoryViewerDialog::onRowChanged(int row)
{
    ++_previewGen;
    _shown.reset();
    _restore->setEnabled(false);
    _preview->clear();
    if (row < 0)
        return;
    auto loading = loadPreview(_list->item(row)->data(Qt::UserRole).toString());
    Q_UNUSED(loading);
}

QCoro::Task<void> HistoryViewerDialog::loadPreview(QString filename)
{
    const QPointer<HistoryViewerDialog> self(this);
    const int gen = _previewGen;
    std::optional<nlohmann::ordered_json> content;
    try {
        auto reading = _config.history->loadSnapshot(filename, _config.noteId, _config.vaultRoot);
        content = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcEditor) << "[HistoryViewer] a version could not be read:" << e.what();
    }
    if (!self || gen != _previewGen)
        co_return;
    if (!content) {
        _status->setText(S::tr(QStringLiteral("This version could not be read."), QStringLiteral("无法读取此版本。")));
        co_return;
    }
    _preview->setPlainText(draftPreviewText(*content));
    _shown = std::move(content);
    _restore->setEnabled(bool(_config.restore));
}

void HistoryViewerDialog::restoreSelected()
{
    if (!_shown || !_config.restore)
        return;
    _config.restore(*_shown);
    accept();
}

} // namespace zn
