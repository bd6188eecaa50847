#pragma once
// "批量生成": a module generated once for every row of a product table. Each
// row gives "<row>-<id>.html" and the row's data file in the chosen folder,
// and with "生成图片" the row's picture, rendered in the one render browser.
// The run goes row by row through the event loop, so the window stays live
// and "取消" stops it between two rows; the rows that failed are listed when
// it ends.
#include "engine/batch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace lanqi {

class BatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchDialog(const Module &module, QWidget *parent = nullptr);
    ~BatchDialog() override;

    // The dialog's buttons.
    void chooseTable();  // "选择表格…"
    void chooseFolder(); // "选择文件夹…"
    void start();        // "开始生成"
    void cancel();       // "取消"

    bool isRunning() const { return m_running; }
    // The lines of the last run's failed rows, as the report shows them.
    QStringList failures() const { return m_failures; }

    // A render that takes longer than this fails its row.
    static constexpr int RenderTimeoutMs = 120000;

Q_SIGNALS:
    void runFinished();

protected:
    // Closing while a run goes on stops the run first; the dialog stays open
    // with what was done.
    void reject() override;

private:
    bool prepare();
    void step();
    void rowFinished(BatchRow &row);
    void renderRow(const BatchRow &row);
    void pictureReady(quint64 ticket, const QImage &picture);
    void finish();
    void showProgress();
    void setRunning(bool running);

    const Module &m_module;
    QLineEdit *m_tableBox = nullptr;
    QLineEdit *m_folderBox = nullptr;
    QCheckBox *m_renderBox = nullptr; // modules that render only
    QPushButton *m_tableButton = nullptr;
    QPushButton *m_folderButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_report = nullptr;
    QTimer *m_renderTimer = nullptr;

    // The run.
    BatchTable m_table;
    QString m_folder;
    bool m_render = false;
    int m_quality = 0;
    qsizetype m_next = 0; // index of the next row
    int m_failed = 0;
    bool m_running = false;
    bool m_cancelled = false;
    // The row whose picture is being rendered, and the number of its render:
    // a picture that comes after its row gave up is not this row's.
    BatchRow m_rendering;
    quint64 m_ticket = 0;
    QStringList m_failures;
    QElapsedTimer m_clock;
};

} // namespace lanqi
