/*
 * Implements the batch dialog. Choosing a table reads it on a worker thread into a shared Reading,
 * which tableArrived hands to the column mapping view. start runs prepare, which checks inputs,
 * locks the output folder and asks before overwriting. It then builds a BatchRunner; the dialog
 * reports each row through rowFinished and the end of the run through finish. m_reading is set
 * only while a read is in flight, and m_lock holds the folder from prepare until finish. setBusy
 * locks the inputs during either phase.
 */
#include "framework/batchdialog.h"

#include "core/workfolder.h"
#include "framework/batchmapping.h"
#include "framework/batchrunner.h"
#include "framework/dialogs.h"
#include "framework/renderpool.h"
#include "framework/renderservice.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

namespace lanqi {

namespace {

// The title of every message box the dialog raises.
const QString Hint = QStringLiteral("温馨提示！");

QPushButton *named(const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

QLineEdit *pathBox(const QString &name)
{
    auto *box = new QLineEdit;
    box->setObjectName(name);
    // Read-only: a path reaches these boxes only through the choosers or readTable.
    box->setReadOnly(true);
    box->setMinimumWidth(360);
    return box;
}

} // namespace

// A table read on its own thread. The thread keeps it alive, so a dialog
// closed meanwhile leaves it nothing to write into; cancel stops the read.
struct BatchDialog::Reading {
    QString path;
    // Atomic because the GUI thread sets it while the worker thread polls it.
    std::atomic_bool cancel{false};
    // Written only by the worker thread and read only after that thread has finished.
    TableFile file;
};

BatchDialog::BatchDialog(const Module &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("批量生成"));
    setWindowTitle(QStringLiteral("批量生成 - %1").arg(module.caption));

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        QStringLiteral(
            "表格可以是 Excel 工作簿（.xlsx、.xls）、CSV 或制表符分隔的文本（UTF-8、GBK、UTF-16），"
            "也可以是淘宝助理导出的表格；只读第一张工作表。%1。第一行是列名：表单上的标签（不带冒号）、"
            "输入框的名称或数据文件的行号，别的列名在下面的列对应里选字段；没有列出的项用模块的默认值。"
            "每一行数据生成一份代码（行号-%2.html）和一个数据文件（行号-%2.clc），数据文件可以在程序中导入。")
            .arg(tableLimitsText(), module.id));
    note->setObjectName(QStringLiteral("表格说明"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *grid = new QGridLayout;
    m_tableBox = pathBox(QStringLiteral("表格"));
    m_tableButton = named(QStringLiteral("选择表格…"), QStringLiteral("选择表格"));
    m_folderBox = pathBox(QStringLiteral("输出文件夹"));
    m_folderButton = named(QStringLiteral("选择文件夹…"), QStringLiteral("选择文件夹"));
    grid->addWidget(new QLabel(QStringLiteral("表格:")), 0, 0);
    grid->addWidget(m_tableBox, 0, 1);
    grid->addWidget(m_tableButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("输出文件夹:")), 1, 0);
    grid->addWidget(m_folderBox, 1, 1);
    grid->addWidget(m_folderButton, 1, 2);
    layout->addLayout(grid);
    m_mapping = new ColumnMappingView(module);
    layout->addWidget(m_mapping, 2);
    // Only modules that can render get the checkbox; elsewhere m_renderBox stays null, which is
    // why every later use tests it first.
    if (module.renderPage) {
        m_renderBox = new QCheckBox(QStringLiteral("生成图片"));
        m_renderBox->setObjectName(QStringLiteral("生成图片"));
        m_renderBox->setToolTip(QStringLiteral("每行另存一张 JPG 图片（行号-%1.jpg），质量取页面上的图片质量；"
                                               "同时渲染 %2 行")
                                    .arg(module.id, QString::number(RenderPool::defaultJobs())));
        layout->addWidget(m_renderBox);
    }

    auto *run = new QHBoxLayout;
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("进度"));
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setValue(0);
    // The bar's default range would otherwise show a count such as "0/100" before any table has
    // rows.
    m_progress->setTextVisible(false); // until there are rows to count
    m_cancelButton = named(QStringLiteral("取消"), QStringLiteral("取消"));
    m_cancelButton->setEnabled(false);
    run->addWidget(m_progress, 1);
    run->addWidget(m_cancelButton);
    layout->addLayout(run);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("状态"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_report = new QPlainTextEdit;
    m_report->setObjectName(QStringLiteral("失败"));
    m_report->setReadOnly(true);
    m_report->setPlaceholderText(QStringLiteral("失败的行列在这里。"));
    layout->addWidget(m_report, 1);

    auto *buttons = new QHBoxLayout;
    m_startButton = named(QStringLiteral("开始生成"), QStringLiteral("开始生成"));
    m_closeButton = named(QStringLiteral("关闭"), QStringLiteral("关闭"));
    buttons->addStretch();
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
    resize(760, 620);

    connect(m_tableButton, &QPushButton::clicked, this, &BatchDialog::chooseTable);
    connect(m_folderButton, &QPushButton::clicked, this, &BatchDialog::chooseFolder);
    connect(m_startButton, &QPushButton::clicked, this, &BatchDialog::start);
    connect(m_cancelButton, &QPushButton::clicked, this, &BatchDialog::cancel);
    // Close goes through reject, so closing during a run cancels the run instead of closing the
    // window.
    connect(m_closeButton, &QPushButton::clicked, this, &BatchDialog::reject);
}

BatchDialog::~BatchDialog()
{
    // The worker's lambda holds its own shared_ptr, so the Reading outlives the dialog. The
    // finished connection with this as context is dropped when the dialog is destroyed.
    if (m_reading)
        m_reading->cancel = true;
}

bool BatchDialog::isRunning() const { return m_run && m_run->isRunning(); }

void BatchDialog::chooseTable()
{
    // The dialog may be closed, and so deleted, while the file chooser is
    // open (a keyboard or an assistive tool can reach its close box): nothing
    // of it is touched after the chooser returns unless it is still there.
    const QPointer<BatchDialog> self(this);
    const QString path = dialogs().openFile(QStringLiteral("选择表格"), tableFilters());
    if (!self || path.isEmpty())
        return;
    readTable(path);
}

void BatchDialog::chooseFolder()
{
    const QPointer<BatchDialog> self(this);
    const QString path = dialogs().browseFolder(QStringLiteral("选择输出文件夹"));
    if (!self || path.isEmpty())
        return;
    m_folderBox->setText(path);
}

void BatchDialog::readTable(const QString &path)
{
    if (isRunning())
        return;
    // The earlier read is told to stop. Its result is later ignored by tableArrived, because
    // m_reading no longer points at it.
    if (m_reading)
        m_reading->cancel = true;
    m_tableBox->setText(path);
    m_mapping->clear();
    auto reading = std::make_shared<Reading>();
    reading->path = path;
    m_reading = reading;
    // The lambda captures the shared_ptr by value, keeping the Reading alive until the thread
    // object is gone.
    QThread *thread = QThread::create([reading] { reading->file = readTableFile(reading->path, &reading->cancel); });
    // The thread object deletes itself once its work is done; nothing else owns it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // With the dialog as context: a dialog that is gone hears nothing.
    connect(thread, &QThread::finished, this, [this, reading] { tableArrived(reading); });
    m_status->setText(QStringLiteral("正在读取表格…"));
    setBusy(true);
    thread->start();
}

void BatchDialog::tableArrived(const std::shared_ptr<Reading> &reading)
{
    if (reading != m_reading)
        return; // cancelled, or overtaken by another table
    m_reading.reset();
    setBusy(false);
    if (!reading->file.ok()) {
        m_status->clear();
        m_tableBox->clear();
        dialogs().message(reading->file.error, Hint);
    } else {
        m_mapping->setTable(reading->file);
        m_status->setText(
            QStringLiteral("表格有 %1 行数据。").arg(std::max<qsizetype>(0, reading->file.records.size() - 1)));
    }
    // Emitted after a failed read too, so whoever waits for the read always hears its end.
    Q_EMIT tableRead();
}

// Everything that can stop the run stops it here, before the first file.
bool BatchDialog::prepare(BatchTable &table)
{
    // hasTable is checked as well because a failed read leaves the view without a table.
    if (m_tableBox->text().isEmpty() || !m_mapping->hasTable()) {
        dialogs().message(QStringLiteral("请先选择表格文件。"), Hint);
        return false;
    }
    if (m_folderBox->text().isEmpty()) {
        dialogs().message(QStringLiteral("请先选择输出文件夹。"), Hint);
        return false;
    }
    table = m_mapping->table();
    if (!table.ok()) {
        dialogs().message(table.error, Hint);
        return false;
    }
    m_folder = m_folderBox->text();
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir()) {
        dialogs().message(QStringLiteral("无法创建文件夹：%1").arg(m_folder), Hint);
        return false;
    }
    const bool render = m_renderBox && m_renderBox->isChecked();
    if (render && !WorkFolder::ensure()) {
        dialogs().message(QStringLiteral("无法写入工作文件夹：%1").arg(WorkFolder::path()), Hint);
        return false;
    }
    // The lock is held in a local until every check has passed. Any early return drops it and
    // frees the folder; only success moves it into m_lock for the run.
    auto lock = std::make_unique<BatchFolderLock>(m_folder);
    if (QString error; !lock->lock(&error)) {
        dialogs().message(error, Hint);
        return false;
    }

    // Files of an earlier run, perhaps edited since, are not replaced unasked.
    QStringList extensions{QStringLiteral("html"), QStringLiteral("clc")};
    if (render)
        extensions << QStringLiteral("jpg");
    const QDir dir(m_folder);
    QStringList existing;
    // Every output name of every row is checked: 3 rows with rendering test 9 names.
    for (const auto &row : table.rows)
        for (const auto &extension : extensions)
            if (const QString name = batchFileName(m_module, row.number, extension); dir.exists(name))
                existing << name;
    // question opens a modal dialog, during which this dialog can be closed and deleted.
    const QPointer<BatchDialog> self(this);
    if (!existing.isEmpty()
        && !dialogs().question(QStringLiteral("输出文件夹里已有 %1 个同名文件（如“%2”），继续会覆盖它们。是否继续？")
                                   .arg(existing.size())
                                   .arg(existing.first()),
                               Hint))
        return false;
    if (!self)
        return false;
    m_lock = std::move(lock);
    return true;
}

void BatchDialog::start()
{
    if (isRunning() || isReading())
        return;
    BatchTable table;
    const QPointer<BatchDialog> self(this);
    // prepare may open modal dialogs, so the dialog's survival is checked again before any member
    // is touched.
    if (!prepare(table) || !self)
        return;
    // The column choices are saved only for a run that actually starts.
    m_mapping->remember();
    const bool render = m_renderBox && m_renderBox->isChecked();
    BatchRunner::Options options{m_folder, render, renderService().quality(), RenderPool::defaultJobs()};
    // The runner of an earlier run is parented to the dialog; it is released when control returns
    // to the event loop.
    if (m_run)
        m_run->deleteLater();
    m_run = new BatchRunner(m_module, std::move(table), options, this);
    connect(m_run, &BatchRunner::rowFinished, this, &BatchDialog::rowFinished);
    connect(m_run, &BatchRunner::finished, this, &BatchDialog::finish);
    m_failures.clear();
    m_report->clear();
    // With the range set to the row total, the "%v/%m" format reads, for example, 3/10.
    m_progress->setRange(0, m_run->total());
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    // Restarted for each run, for both the rate shown during the run and the time in the summary.
    m_clock.start();
    setBusy(true);
    showProgress();
    m_run->start();
}

void BatchDialog::cancel()
{
    // Resetting m_reading makes tableArrived ignore the read when its thread ends. tableRead is
    // still emitted here so listeners learn that the read has ended.
    if (m_reading) {
        m_reading->cancel = true;
        m_reading.reset();
        setBusy(false);
        m_tableBox->clear();
        m_status->setText(QStringLiteral("已取消读取表格。"));
        Q_EMIT tableRead();
        return;
    }
    // A second press, or a press after the run ended, does nothing.
    if (!isRunning() || m_run->isCancelled())
        return;
    // The rows in hand are finished; no further row is started.
    m_run->cancel();
    // Only if the runner is still going is the button disabled and the waiting text shown.
    if (isRunning()) {
        m_cancelButton->setEnabled(false);
        m_status->setText(QStringLiteral("正在取消…"));
    }
}

void BatchDialog::reject()
{
    // A table read in flight does not count as running: closing then closes the dialog, and the
    // destructor flags the read to stop.
    if (isRunning())
        cancel();
    else
        QDialog::reject();
}

void BatchDialog::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(m_tableButton), static_cast<QWidget *>(m_folderButton),
                       static_cast<QWidget *>(m_startButton), static_cast<QWidget *>(m_mapping)})
        w->setEnabled(!busy);
    if (m_renderBox)
        m_renderBox->setEnabled(!busy);
    // Cancel is enabled exactly while the other inputs are locked.
    m_cancelButton->setEnabled(busy);
}

void BatchDialog::rowFinished(const BatchRow &row)
{
    // Warnings are listed for every row, even one that succeeded; only a row's error counts as a
    // failure.
    for (const auto &warning : row.warnings)
        m_report->appendPlainText(batchRowMessage(row, warning));
    if (!row.ok()) {
        const QString line = batchRowMessage(row, row.error);
        m_failures << line;
        m_report->appendPlainText(line);
    }
    // The count comes from the runner rather than being counted here, so it stays right however
    // rows finish.
    m_progress->setValue(m_run->reported());
    showProgress();
}

void BatchDialog::showProgress()
{
    // Once a run is cancelled, its status line is no longer overwritten with the rate.
    if (!m_run || m_run->isCancelled())
        return;
    // At least 1 ms keeps the division finite: 30 rows in 12 000 ms show 2.5 rows a second.
    const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
    m_status->setText(QStringLiteral("已完成 %1/%2 行，每秒 %3 行")
                          .arg(m_run->reported())
                          .arg(m_run->total())
                          .arg(m_run->reported() / seconds, 0, 'f', 1));
}

void BatchDialog::finish()
{
    // The folder lock is released before anything else, as soon as the run ends.
    m_lock.reset();
    setBusy(false);
    const int done = m_run->reported();
    const int failed = m_run->failed();
    // reported counts failed rows too: 10 reported with 2 failed shows 8 generated.
    QString summary = QStringLiteral("%1 行已生成到 %2，%3 行失败，用时 %4 秒。")
                          .arg(QString::number(done - failed), QDir::toNativeSeparators(m_folder),
                               QString::number(failed), QString::number(m_clock.elapsed() / 1000.0, 'f', 1));
    if (m_run->isCancelled())
        summary = QStringLiteral("已取消，%1 行未生成。").arg(m_run->total() - done) + summary;
    m_status->setText(summary);
    if (failed == 0)
        m_report->appendPlainText(QStringLiteral("没有失败的行。"));
    Q_EMIT runFinished();
}

} // namespace lanqi
