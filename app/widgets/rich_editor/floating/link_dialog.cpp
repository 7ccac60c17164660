#include "widgets/rich_editor/floating/link_dialog.h"

#include "l10n/s.h"
#include "utils/log_categories.h"
#include "widgets/rich_editor/floating/floating_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace zn {

namespace {

QString linkDialogAlpha(const QColor& c, double a)
{
    QColor x = c;
    x.setAlphaF(float(a));
    return x.name(QColor::HexArgb);
}

QString blockStatusPreview(const QString& preview)
{
    return preview.size() > 30 ? preview.left(30) + QStringLiteral("...") : preview;
}

} // namespace

bool isWebLinkTarget(const QString& t)
{
    return t.startsWith(QLatin1String("http")) || t.startsWith(QLatin1String("www.")) || t.contains(QLatin1String("://"))
           || t.startsWith(QLatin1String("mailto:")) || t.startsWith(QLatin1String("file:"));
}

bool isInitiallyWebLinkTarget(const QString& t)
{
    return t.startsWith(QLatin1String("http")) || t.startsWith(QLatin1String("www.")) || t.startsWith(QLatin1String("file:"));
}

LinkDialog::LinkDialog(LinkDialogOptions options, QWidget* parent) : QDialog(parent), _options(std::move(options))
{
    setObjectName(QStringLiteral("linkDialog"));
    const QString title = _options.title.isEmpty() ? S::tr(QStringLiteral("Insert WikiLink"), QStringLiteral("插入双链"))
                                                   : _options.title;
    setWindowTitle(title);
    setMaximumWidth(400);
    setMinimumWidth(360);
    const QColor& ink = _options.ink;
    const QColor& paper = _options.paper;
    setStyleSheet(QStringLiteral("QDialog#linkDialog { background: %1; }"
                                 "QDialog#linkDialog QLabel, QDialog#linkDialog QCheckBox, QDialog#linkDialog QRadioButton { color: %2; }"
                                 "QLineEdit { color: %2; background: transparent; border: none; border-bottom: 1px solid %3; padding: 4px 2px; }"
                                 "QLineEdit:focus { border-bottom: 2px solid %2; }"
                                 "QListWidget { background: %1; color: %2; border: 1px solid %4; border-radius: 6px; }"
                                 "QListWidget::item:selected { background: %4; color: %2; }")
                      .arg(paper.name(), ink.name(), linkDialogAlpha(ink, 0.3), linkDialogAlpha(ink, 0.1)));
    _webMode = isInitiallyWebLinkTarget(_options.initialTarget);
    _target = _options.initialTarget;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 14);
    auto* heading = new QLabel(title, this);
    QFont hf = heading->font();
    hf.setPixelSize(18);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setCursor(Qt::SizeAllCursor);
    heading->installEventFilter(this);
    _heading = heading;
    column->addWidget(heading);

    _targetLabel = new QLabel(this);
    column->addWidget(_targetLabel);
    auto* targetRow = new QHBoxLayout;
    _targetField = new QLineEdit(_options.initialTarget, this);
    _targetField->setObjectName(QStringLiteral("linkTarget"));
    _targetField->setPlaceholderText(
        S::tr(QStringLiteral("Paste URL, select file, or enter title..."), QStringLiteral("粘贴网址、选择文件 或 输入标题...")));
    targetRow->addWidget(_targetField, 1);
    _file = new QToolButton(this);
    _file->setObjectName(QStringLiteral("linkPickFile"));
    _file->setIcon(floatingIcon(FloatingIcon::folder, ink));
    _file->setAutoRaise(true);
    _file->setToolTip(S::tr(QStringLiteral("Select local file"), QStringLiteral("选择本地文件")));
    targetRow->addWidget(_file);
    column->addLayout(targetRow);
    _suggestions = new QListWidget(this);
    _suggestions->setObjectName(QStringLiteral("linkSuggestions"));
    _suggestions->setMaximumHeight(220);
    _suggestions->setFocusPolicy(Qt::NoFocus);
    _suggestions->hide();
    column->addWidget(_suggestions);

    column->addWidget(new QLabel(S::tr(QStringLiteral("Display text (optional)"), QStringLiteral("显示文本 (可选)")), this));
    _textField = new QLineEdit(_options.initialText, this);
    _textField->setObjectName(QStringLiteral("linkText"));
    column->addWidget(_textField);

    // The block section (note mode only).
    _blockSection = new QWidget(this);
    auto* blocks = new QVBoxLayout(_blockSection);
    blocks->setContentsMargins(0, 8, 0, 0);
    auto* blockHeaderRow = new QHBoxLayout;
    _blockHeader = new QLabel(_blockSection);
    blockHeaderRow->addWidget(_blockHeader, 1);
    _load = new QPushButton(_blockSection);
    _load->setObjectName(QStringLiteral("linkLoadBlocks"));
    _load->setFlat(true);
    blockHeaderRow->addWidget(_load);
    blocks->addLayout(blockHeaderRow);
    _blockList = new QListWidget(_blockSection);
    _blockList->setObjectName(QStringLiteral("linkBlocks"));
    _blockList->setWordWrap(true);
    blocks->addWidget(_blockList);
    _status = new QLabel(_blockSection);
    _status->setWordWrap(true);
    blocks->addWidget(_status);
    _asBlock = new QCheckBox(S::tr(QStringLiteral("Show as standalone block"), QStringLiteral("作为独立块显示")), _blockSection);
    _asBlock->setObjectName(QStringLiteral("linkAsBlock"));
    blocks->addWidget(_asBlock);
    _modeRow = new QWidget(_blockSection);
    auto* mode = new QHBoxLayout(_modeRow);
    mode->setContentsMargins(0, 0, 0, 0);
    mode->addWidget(new QLabel(S::tr(QStringLiteral("Mode:"), QStringLiteral("模式：")), _modeRow));
    _reference = new QRadioButton(S::tr(QStringLiteral("Reference"), QStringLiteral("引用")), _modeRow);
    _embed = new QRadioButton(S::tr(QStringLiteral("Embed"), QStringLiteral("嵌入")), _modeRow);
    _reference->setChecked(true);
    mode->addWidget(_reference);
    mode->addWidget(_embed);
    mode->addSpacing(8);
    mode->addWidget(new QLabel(S::tr(QStringLiteral("Preview:"), QStringLiteral("预览：")), _modeRow));
    _preview = new QComboBox(_modeRow);
    _preview->addItem(S::tr(QStringLiteral("Title only"), QStringLiteral("仅标题")), int(RefPreview::title));
    _preview->addItem(S::tr(QStringLiteral("Title + Snippet"), QStringLiteral("标题+摘要")), int(RefPreview::snippet));
    _preview->addItem(S::tr(QStringLiteral("Full content"), QStringLiteral("完整内容")), int(RefPreview::full));
    _preview->setCurrentIndex(1);
    mode->addWidget(_preview);
    mode->addStretch();
    blocks->addWidget(_modeRow);
    column->addWidget(_blockSection);

    _hint = new QLabel(this);
    _hint->setObjectName(QStringLiteral("linkHint"));
    _hint->setWordWrap(true);
    _hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _hint->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(linkDialogAlpha(ink, 0.55)));
    column->addWidget(_hint);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(S::tr(QStringLiteral("Cancel"), QStringLiteral("取消")), QDialogButtonBox::RejectRole);
    _insert = buttons->addButton(S::tr(QStringLiteral("Insert"), QStringLiteral("插入")), QDialogButtonBox::AcceptRole);
    _insert->setObjectName(QStringLiteral("linkInsert"));
    QFont bf = _insert->font();
    bf.setBold(true);
    _insert->setFont(bf);
    cancel->setAutoDefault(false);
    _insert->setAutoDefault(false);
    column->addWidget(buttons);

    connect(_targetField, &QLineEdit::textEdited, this, &LinkDialog::onTargetEdited);
    connect(_targetField, &QLineEdit::returnPressed, this, &LinkDialog::tryInsert);
    connect(_textField, &QLineEdit::returnPressed, this, &LinkDialog::tryInsert);
    connect(_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseSuggestion(item->text()); });
    connect(_file, &QToolButton::clicked, this, &LinkDialog::chooseFile);
    connect(_load, &QPushButton::clicked, this, [this] {
        QCoro::Task<void> loading = loadBlocks(); // guarded by _alive inside
        Q_UNUSED(loading);
    });
    connect(_blockList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseBlock(_blockList->row(item)); });
    connect(_asBlock, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(_insert, &QPushButton::clicked, this, &LinkDialog::tryInsert);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    refreshBlocks();
    refresh();
    _targetField->setFocus();
}

LinkDialog::~LinkDialog() = default;

void LinkDialog::onTargetEdited(const QString& text)
{
    _target = text;
    const QString trimmed = text.trimmed();
    _target = trimmed;
    _webMode = isWebLinkTarget(trimmed);
    _suggestions->clear();
    if (!trimmed.isEmpty() && !_webMode && _options.queryWikiLinks)
        _suggestions->addItems(_options.queryWikiLinks(trimmed));
    _suggestions->setVisible(_suggestions->count() > 0);
    refresh();
}

void LinkDialog::chooseSuggestion(const QString& s)
{
    _targetField->setText(s);
    _target = s;
    _webMode = false;
    if (_textField->text().isEmpty()) {
        const int hash = int(s.indexOf(QLatin1Char('#')));
        _textField->setText(hash >= 0 && hash < s.size() - 1 ? s.mid(hash + 1) : s);
    }
    _suggestions->clear();
    _suggestions->hide();
    refresh();
}

void LinkDialog::chooseFile()
{
    const QString path = _options.pickFile
                             ? _options.pickFile(this)
                             : QFileDialog::getOpenFileName(this, S::tr(QStringLiteral("Select local file"), QStringLiteral("选择本地文件")));
    if (path.isEmpty())
        return;
    const QString url = QUrl::fromLocalFile(path).toString();
    _targetField->setText(url);
    _targetField->deselect();
    _target = url;
    _webMode = true;
    if (_textField->text().isEmpty())
        _textField->setText(QFileInfo(path).fileName());
    _suggestions->hide();
    refresh();
}

QCoro::Task<void> LinkDialog::loadBlocks()
{
    QString title = _target.trimmed();
    const int hash = int(title.indexOf(QLatin1Char('#')));
    if (hash > 0)
        title = title.left(hash).trimmed();
    if (title.isEmpty())
        co_return;
    if (title == _loadedTitle && !_blocks.empty())
        co_return;
    std::weak_ptr<bool> alive = _alive;
    _loading = true;
    refreshBlocks();
    std::vector<LinkDialogBlock> fetched;
    bool ok = false;
    if (_options.fetchBlocks) {
        try {
            auto fetch = _options.fetchBlocks(title);
            fetched = co_await fetch;
            ok = true;
        } catch (const std::exception& e) {
            qCWarning(lcEditor) << "[Link] block list not loaded:" << e.what();
        }
    }
    if (alive.expired())
        co_return;
    if (ok) {
        _blocks = std::move(fetched);
        _loadedTitle = title;
        _selectedBlock.reset();
        _blockId.clear();
    } else {
        _blocks.clear();
    }
    _loading = false;
    refreshBlocks();
    refresh();
}

void LinkDialog::chooseBlock(int row)
{
    if (row < 0 || row >= int(_blocks.size()))
        return;
    const bool standalone = _asBlock->isChecked();
    if (_selectedBlock == row) {
        _selectedBlock.reset();
        _blockId.clear();
        if (!standalone)
            _target = _loadedTitle;
    } else {
        _selectedBlock = row;
        const LinkDialogBlock& b = _blocks[size_t(row)];
        _blockId = b.id;
        if (!standalone) {
            if (b.type.startsWith(QLatin1String("heading"))) {
                const QString h = b.heading.isEmpty() ? b.preview : b.heading;
                _target = _loadedTitle + QLatin1Char('#') + h;
                if (_textField->text().isEmpty())
                    _textField->setText(h);
            } else {
                _target = _loadedTitle + QStringLiteral("#^") + b.id;
                if (_textField->text().isEmpty())
                    _textField->setText(b.preview);
            }
        }
    }
    refreshBlocks();
    refresh();
}

void LinkDialog::tryInsert()
{
    const QString target = _target.trimmed();
    const QString text = _textField->text().trimmed();
    if (target.isEmpty())
        return;
    const bool web = isWebLinkTarget(target);
    LinkDialogResult r;
    r.type = web ? QStringLiteral("md") : QStringLiteral("wiki");
    r.target = target;
    r.text = text.isEmpty() ? target : text;
    r.asBlock = _asBlock->isChecked() && !web;
    r.refMode = _embed->isChecked() ? RefMode::embed : RefMode::reference;
    r.refPreview = RefPreview(_preview->currentData().toInt());
    r.blockId = _blockId.trimmed();
    _result = r;
    accept();
}

void LinkDialog::refreshBlocks()
{
    _blockList->clear();
    for (size_t i = 0; i < _blocks.size(); ++i) {
        const LinkDialogBlock& b = _blocks[i];
        auto* item = new QListWidgetItem(b.preview + QStringLiteral("   ^") + b.id, _blockList);
        if (_selectedBlock == int(i))
            item->setSelected(true);
    }
    _blockList->setVisible(!_blocks.empty());
    _blockList->setFixedHeight(std::clamp(36 * int(_blocks.size()) + 8, 40, 150));
    _load->setEnabled(!_loading);
    _load->setText(_loading ? S::tr(QStringLiteral("Loading..."), QStringLiteral("加载中..."))
                   : _blocks.empty() ? S::tr(QStringLiteral("Load headings/blocks"), QStringLiteral("加载标题/块列表"))
                                     : S::tr(QStringLiteral("Refresh"), QStringLiteral("刷新")));
}

void LinkDialog::refresh()
{
    const bool standalone = _asBlock->isChecked();
    const bool file = _webMode && _targetField->text().trimmed().startsWith(QLatin1String("file:"));
    _targetLabel->setText(_webMode ? S::tr(QStringLiteral("Link URL (URL / File)"), QStringLiteral("链接地址 (URL / File)"))
                                   : S::tr(QStringLiteral("Note title / search"), QStringLiteral("笔记标题 / 搜索")));
    _targetField->setStyleSheet(_webMode ? QStringLiteral("color: #1E6FD9;") : QString());
    _blockSection->setVisible(!_webMode);
    _modeRow->setVisible(standalone);
    _blockHeader->setText(standalone ? S::tr(QStringLiteral("Select block (optional)"), QStringLiteral("选择块 (可选)"))
                                     : S::tr(QStringLiteral("Select heading/block (optional)"), QStringLiteral("选择标题/块 (可选)")));
    QString status;
    if (_blocks.empty())
        status = S::tr(QStringLiteral("Click \"Load headings/blocks\" to browse headings and paragraphs"),
                       QStringLiteral("点击\"加载标题/块列表\"浏览目标笔记的标题和段落"));
    else if (_selectedBlock)
        status = S::tr(QStringLiteral("Selected: "), QStringLiteral("已选择: "))
                 + blockStatusPreview(_blocks[size_t(*_selectedBlock)].preview);
    else if (standalone)
        status = S::tr(QStringLiteral("Click an item to select a block, or leave empty to reference the entire note"),
                       QStringLiteral("点击列表项选择块，或留空引用整篇笔记"));
    else
        status = S::tr(QStringLiteral("Click a heading to quickly insert [[Note#Heading]] link"),
                       QStringLiteral("点击标题可快速插入 [[笔记#标题]] 链接"));
    _status->setText(status);
    _status->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(linkDialogAlpha(_options.ink, _selectedBlock ? 0.7 : 0.4)));
    QString hint;
    if (file) {
        // A local file is never made silently: the path it will point to is shown.
        hint = S::tr(QStringLiteral("• Will insert local file link"), QStringLiteral("• 将插入本地文件链接"));
        const QString path = QUrl(_targetField->text().trimmed()).toLocalFile();
        hint += QStringLiteral("\n") + (path.isEmpty() ? _targetField->text().trimmed() : path);
    } else if (_webMode) {
        hint = S::tr(QStringLiteral("• Will insert external web link"), QStringLiteral("• 将插入外部 Web 链接"));
    } else if (standalone) {
        hint = S::tr(QStringLiteral("• Will insert block reference (standalone block)"), QStringLiteral("• 将插入块引用 (独立块)"));
    } else {
        hint = S::tr(QStringLiteral("• Will insert note reference (WikiLink)"), QStringLiteral("• 将插入笔记引用 (WikiLink)"));
    }
    _hint->setText(hint);
    adjustSize();
}

QCoro::Task<std::optional<LinkDialogResult>> showLinkDialog(QWidget* parent, LinkDialogOptions options)
{
    QPointer<LinkDialog> dialog = new LinkDialog(std::move(options), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    std::optional<LinkDialogResult> result;
    // The answer is taken while the dialog still exists: it deletes itself once closed.
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), [&result, d = dialog.data()](int) { result = d->linkResult(); });
    co_await qCoro(dialog.data(), &QDialog::finished);
    co_return result;
}

bool LinkDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _heading) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                _dragFrom = me->globalPosition().toPoint();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (_dragFrom) {
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                move(pos() + (now - *_dragFrom));
                _dragFrom = now;
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            _dragFrom.reset();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zn
