// Tables, images and attachments placed into the open note, in both modes.
#include "widgets/editor_pane/editor_pane.h"

#include "core/editor/ops/editing_ops.h"
#include "core/editor/ops/embedded_inserts.h"
#include "core/markdown/md_inserts.h"
#include "l10n/s.h"
#include "models/note_entry.h"
#include "utils/log_categories.h"
#include "widgets/markdown/markdown_source_edit.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/rich_doc_editor.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace zn {

namespace {

int tableFieldValue(const QLineEdit* field)
{
    bool ok = false;
    const int v = field->text().trimmed().toInt(&ok);
    return ok ? v : 2;
}

} // namespace

void EditorPane::handleTable()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("tableSizeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(S::tr(QStringLiteral("Table"), QStringLiteral("插入表格")));
    dialog->setMaximumWidth(360);
    auto* form = new QFormLayout(dialog);
    auto* rows = new QLineEdit(QStringLiteral("2"), dialog);
    auto* columns = new QLineEdit(QStringLiteral("2"), dialog);
    rows->setObjectName(QStringLiteral("tableRows"));
    columns->setObjectName(QStringLiteral("tableColumns"));
    form->addRow(S::tr(QStringLiteral("Rows"), QStringLiteral("行数")), rows);
    form->addRow(S::tr(QStringLiteral("Columns"), QStringLiteral("列数")), columns);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    buttons->addButton(S::tr(QStringLiteral("Insert"), QStringLiteral("插入")), QDialogButtonBox::AcceptRole)->setDefault(true);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, rows, columns] { insertTable(tableFieldValue(rows), tableFieldValue(columns)); });
    rows->setFocus();
    dialog->open();
}

void EditorPane::insertTable(int rows, int columns)
{
    if (rows > kMdTableMaxRows || columns > kMdTableMaxColumns)
        Q_EMIT paneNotice(S::tr(QStringLiteral("Tables hold at most %1 rows and %2 columns; the table was made that size."),
                                QStringLiteral("表格最多 %1 行、%2 列，已按此大小插入。"))
                              .arg(kMdTableMaxRows)
                              .arg(kMdTableMaxColumns));
    rows = std::min(rows, kMdTableMaxRows);
    columns = std::min(columns, kMdTableMaxColumns);
    if (isWysiwyg()) {
        _wys->runCommand([rows, columns](RichDocEditor& e) {
            if (RichEditingSession* s = e.editing())
                EmbeddedInserts(s->ops()).insertTable(std::max(1, columns), std::max(1, rows));
        });
        return;
    }
    static_cast<MarkdownSourceEdit*>(_source)->insertAtCursor(markdownTableText(rows, columns, S::isZh()));
}

void EditorPane::handleImage(bool imageOnly)
{
    QStringList paths;
    if (_config.callbacks.pickFiles) {
        paths = _config.callbacks.pickFiles(imageOnly);
    } else {
        const QString filter = imageOnly
            ? S::tr(QStringLiteral("Images"), QStringLiteral("图片")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")
            : QString();
        paths = QFileDialog::getOpenFileNames(this, QString(), QString(), filter);
    }
    if (paths.isEmpty()) {
        focusEditor();
        return;
    }
    auto inserting = insertFilesAsAttachments(paths);
    Q_UNUSED(inserting);
}

QCoro::Task<int> EditorPane::insertFilesAsAttachments(QStringList paths)
{
    const QPointer<EditorPane> self(this);
    const int gen = _state.noteSwitchGen;
    const QString notePath = _config.note->filePath;
    const auto current = [self, gen, notePath] {
        return self && self->_state.noteSwitchGen == gen && self->_config.note->filePath == notePath;
    };
    int skipped = 0;
    QStringList lines;
    auto importer = _config.callbacks.onImportImage;
    for (const QString& path : paths) {
        QFile file(path);
        if (!importer || !file.open(QIODevice::ReadOnly)) {
            ++skipped;
            continue;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        const QString name = QFileInfo(path).fileName();
        std::optional<QString> url;
        try {
            auto importing = importer(bytes, name);
            url = co_await importing;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[EditorPane] attachment import failed:" << e.what();
        }
        if (!current())
            co_return int(lines.size());
        if (!url || url->isEmpty()) {
            ++skipped;
            continue;
        }
        lines << markdownAttachmentLine(name, *url);
    }
    if (!lines.isEmpty()) {
        const QString text = QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        if (isWysiwyg())
            _wys->insertMarkdownAtCursor(text);
        else
            static_cast<MarkdownSourceEdit*>(_source)->insertAtCursor(text);
        if (_config.callbacks.onChanged)
            _config.callbacks.onChanged();
    }
    if (skipped > 0)
        Q_EMIT paneNotice(S::tr(QStringLiteral("%1 file(s) couldn't be inserted — they may be unreadable or in an "
                                               "unsupported format"),
                                QStringLiteral("有 %1 个文件没能插入，可能是读不到或格式不支持"))
                              .arg(skipped));
    focusEditor();
    co_return int(lines.size());
}

} // namespace zn
