#include "framework/batchdialog.h"

#include "core/workfolder.h"
#include "framework/dialogs.h"
#include "framework/renderservice.h"
#include "render/image_files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace lanqi {

namespace {

const QString Hint = QStringLiteral("温馨提示！");

// Rows are generated in slices this long before the window gets its turn.
constexpr qint64 SliceMs = 30;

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
    box->setReadOnly(true);
    box->setMinimumWidth(360);
    return box;
}

} // namespace

BatchDialog::BatchDialog(const Module &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("批量生成"));
    setWindowTitle(QStringLiteral("批量生成 - %1").arg(module.caption));

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        QStringLiteral("表格是 CSV 文件（电子表格软件“另存为 CSV”即可）。第一行是列名：表单上的标签（不带冒号）、"
                       "输入框的名称或数据文件的行号；没有列出的项用模块的默认值。每一行数据生成一份代码"
                       "（行号-%1.html）和一个数据文件（行号-%1.clc），数据文件可以在程序中导入。")
            .arg(module.id));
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
    if (module.renderPage) {
        m_renderBox = new QCheckBox(QStringLiteral("生成图片"));
        m_renderBox->setObjectName(QStringLiteral("生成图片"));
        m_renderBox->setToolTip(
            QStringLiteral("每行另存一张 JPG 图片（行号-%1.jpg），质量取页面上的图片质量").arg(module.id));
        layout->addWidget(m_renderBox);
    }

    auto *run = new QHBoxLayout;
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("进度"));
    m_progress->setFormat(QStringLiteral("%v/%m"));
    m_progress->setValue(0);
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
    resize(600, 420);

    m_renderTimer = new QTimer(this);
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(RenderTimeoutMs);
    connect(m_renderTimer, &QTimer::timeout, this, [this] {
        ++m_ticket; // the picture, should it still come, is no longer awaited
        m_rendering.error = QStringLiteral("无法渲染页面：%1").arg(RenderService::quietPagePath());
        rowFinished(m_rendering);
        QTimer::singleShot(0, this, &BatchDialog::step);
    });

    connect(m_tableButton, &QPushButton::clicked, this, &BatchDialog::chooseTable);
    connect(m_folderButton, &QPushButton::clicked, this, &BatchDialog::chooseFolder);
    connect(m_startButton, &QPushButton::clicked, this, &BatchDialog::start);
    connect(m_cancelButton, &QPushButton::clicked, this, &BatchDialog::cancel);
    connect(m_closeButton, &QPushButton::clicked, this, &BatchDialog::reject);
}

BatchDialog::~BatchDialog() = default;

void BatchDialog::chooseTable()
{
    const QString path = dialogs().openFile(QStringLiteral("选择表格"), tableFilters());
    if (!path.isEmpty())
        m_tableBox->setText(path);
}

void BatchDialog::chooseFolder()
{
    const QString path = dialogs().browseFolder(QStringLiteral("选择输出文件夹"));
    if (!path.isEmpty())
        m_folderBox->setText(path);
}

// Everything that can stop the run stops it here, before the first file.
bool BatchDialog::prepare()
{
    if (m_tableBox->text().isEmpty()) {
        dialogs().message(QStringLiteral("请先选择表格文件。"), Hint);
        return false;
    }
    if (m_folderBox->text().isEmpty()) {
        dialogs().message(QStringLiteral("请先选择输出文件夹。"), Hint);
        return false;
    }
    m_table = readBatchTable(m_module, m_tableBox->text());
    if (!m_table.ok()) {
        dialogs().message(m_table.error, Hint);
        return false;
    }
    m_folder = m_folderBox->text();
    if (!QDir().mkpath(m_folder) || !QFileInfo(m_folder).isDir()) {
        dialogs().message(QStringLiteral("无法创建文件夹：%1").arg(m_folder), Hint);
        return false;
    }
    m_render = m_renderBox && m_renderBox->isChecked();
    if (m_render && !WorkFolder::ensure()) {
        dialogs().message(QStringLiteral("无法写入工作文件夹：%1").arg(WorkFolder::path()), Hint);
        return false;
    }

    // Files of an earlier run, perhaps edited since, are not replaced unasked.
    QStringList extensions{QStringLiteral("html"), QStringLiteral("clc")};
    if (m_render)
        extensions << QStringLiteral("jpg");
    const QDir dir(m_folder);
    QStringList existing;
    for (const auto &row : m_table.rows)
        for (const auto &extension : extensions)
            if (const QString name = batchFileName(m_module, row.number, extension); dir.exists(name))
                existing << name;
    if (!existing.isEmpty()
        && !dialogs().question(QStringLiteral("输出文件夹里已有 %1 个同名文件（如“%2”），继续会覆盖它们。是否继续？")
                                   .arg(existing.size())
                                   .arg(existing.first()),
                               Hint))
        return false;
    return true;
}

void BatchDialog::start()
{
    if (m_running || !prepare())
        return;
    m_quality = renderService().quality();
    m_next = 0;
    m_failed = 0;
    m_cancelled = false;
    m_failures.clear();
    m_report->clear();
    m_progress->setRange(0, int(m_table.rows.size()));
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_clock.start();
    setRunning(true);
    showProgress();
    QTimer::singleShot(0, this, &BatchDialog::step);
}

void BatchDialog::cancel()
{
    if (!m_running || m_cancelled)
        return;
    // The row in hand is finished; no further row is started.
    m_cancelled = true;
    m_cancelButton->setEnabled(false);
    m_status->setText(QStringLiteral("正在取消…"));
}

void BatchDialog::reject()
{
    if (m_running)
        cancel();
    else
        QDialog::reject();
}

void BatchDialog::setRunning(bool running)
{
    m_running = running;
    for (QWidget *w : {static_cast<QWidget *>(m_tableButton), static_cast<QWidget *>(m_folderButton),
                       static_cast<QWidget *>(m_startButton)})
        w->setEnabled(!running);
    if (m_renderBox)
        m_renderBox->setEnabled(!running);
    m_cancelButton->setEnabled(running);
}

void BatchDialog::step()
{
    if (!m_running)
        return;
    QElapsedTimer slice;
    slice.start();
    while (!m_cancelled && m_next < m_table.rows.size()) {
        BatchRow row = generateRow(m_module, m_table, m_next++);
        if (row.ok() && writeBatchRow(m_module, row, m_folder) && m_render) {
            renderRow(row);
            return; // the picture carries the run on
        }
        rowFinished(row);
        if (slice.elapsed() >= SliceMs) {
            QTimer::singleShot(0, this, &BatchDialog::step);
            return;
        }
    }
    finish();
}

void BatchDialog::renderRow(const BatchRow &row)
{
    const Outcome page = m_module.renderPage(m_module, row.values);
    if (!page.ok()) {
        BatchRow failed = row;
        failed.error = page.error;
        rowFinished(failed);
        QTimer::singleShot(0, this, &BatchDialog::step);
        return;
    }
    m_rendering = row;
    const quint64 ticket = ++m_ticket;
    m_renderTimer->start();
    QPointer<BatchDialog> self(this);
    renderService().renderQuietly(page.text, [self, ticket](const QImage &picture) {
        if (self)
            self->pictureReady(ticket, picture);
    });
}

void BatchDialog::pictureReady(quint64 ticket, const QImage &picture)
{
    if (ticket != m_ticket || !m_renderTimer->isActive())
        return;
    m_renderTimer->stop();
    if (picture.isNull()) {
        m_rendering.error = QStringLiteral("无法渲染页面：%1").arg(RenderService::quietPagePath());
    } else {
        const QString jpg = QDir(m_folder).filePath(batchFileName(m_module, m_rendering.number, QStringLiteral("jpg")));
        if (!saveJpg(picture, jpg, m_quality))
            m_rendering.error = QStringLiteral("无法写入文件：%1").arg(jpg);
    }
    rowFinished(m_rendering);
    // Not from inside the render service's answer: the next render starts afresh.
    QTimer::singleShot(0, this, &BatchDialog::step);
}

void BatchDialog::rowFinished(BatchRow &row)
{
    for (const auto &warning : row.warnings)
        m_report->appendPlainText(batchRowMessage(row.number, warning));
    if (!row.ok()) {
        ++m_failed;
        const QString line = batchRowMessage(row.number, row.error);
        m_failures << line;
        m_report->appendPlainText(line);
    }
    m_progress->setValue(int(m_next));
    showProgress();
}

void BatchDialog::showProgress()
{
    if (m_cancelled)
        return;
    const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
    m_status->setText(QStringLiteral("已完成 %1/%2 行，每秒 %3 行")
                          .arg(m_next)
                          .arg(m_table.rows.size())
                          .arg(m_next / seconds, 0, 'f', 1));
}

void BatchDialog::finish()
{
    setRunning(false);
    if (m_render)
        QFile::remove(RenderService::quietPagePath());
    const int done = int(m_next);
    const int total = int(m_table.rows.size());
    QString summary = QStringLiteral("%1 行已生成到 %2，%3 行失败，用时 %4 秒。")
                          .arg(QString::number(done - m_failed), QDir::toNativeSeparators(m_folder),
                               QString::number(m_failed), QString::number(m_clock.elapsed() / 1000.0, 'f', 1));
    if (m_cancelled)
        summary = QStringLiteral("已取消，%1 行未生成。").arg(total - done) + summary;
    m_status->setText(summary);
    if (m_failed == 0)
        m_report->appendPlainText(QStringLiteral("没有失败的行。"));
    Q_EMIT runFinished();
}

} // namespace lanqi
