#pragma once
// "批量生成": a module generated once for every row of a product table. Each
// row gives "<row>-<id>.html" and the row's data file in the chosen folder,
// and with "生成图片" the row's picture, several rendered at once.
//
// The table is read on a thread of its own as soon as it is chosen, within
// the table limits told in the dialog; its columns are shown beside the
// module's fields (the column mapping) with the first row's code. Reading and
// generating both leave the window live, and "取消" stops either at once.
#include "core/tablefile.h"
#include "engine/batch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace lanqi {

class BatchRunner;
class ColumnMappingView;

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

    // Reads the table as choosing it does.
    void readTable(const QString &path);

    bool isReading() const { return bool(m_reading); }
    bool isRunning() const;
    // The lines of the last run's failed rows, as the report shows them.
    QStringList failures() const { return m_failures; }
    ColumnMappingView *mappingView() const { return m_mapping; }

Q_SIGNALS:
    void tableRead(); // the chosen table was read, or could not be
    void runFinished();

protected:
    // Closing while a run goes on stops the run first; the dialog stays open
    // with what was done.
    void reject() override;

private:
    struct Reading;
    void tableArrived(const std::shared_ptr<Reading> &reading);
    bool prepare(BatchTable &table);
    void rowFinished(const BatchRow &row);
    void finish();
    void showProgress();
    void setBusy(bool busy);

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
    ColumnMappingView *m_mapping = nullptr;

    std::shared_ptr<Reading> m_reading; // the table being read
    BatchRunner *m_run = nullptr;
    std::unique_ptr<BatchFolderLock> m_lock;
    QString m_folder;
    QStringList m_failures;
    QElapsedTimer m_clock;
};

} // namespace lanqi
