#pragma once
// The main window Form2: the catalogue, the scratch pages of the start-up, the
// clean-up timer Timer1, the tray icon and the orderly shutdown.
#include "framework/shell.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTimer;

namespace lanqi {

class Catalogue;
class InputFilter;
class ModulePage;

class MainWindow : public QWidget, public Shell {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shell
    QWidget *mainWindow() override { return this; }
    QPlainTextEdit *workBox() override { return m_workBox; }
    void armCleanupTimer() override;
    void setImportPath(const QString &path) override;
    void setExportPath(const QString &path) override;
    QString lastFolder() override { return m_lastFolder; }

    Catalogue *catalogue() const { return m_catalogue; }
    ModulePage *modulePage(const QString &id) const; // built if it was not yet
    QTimer *cleanupTimer() const { return m_timer; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Tray reactions, also reachable from the tray menu.
    void showFromTray();
    void hideToTray();  // "隐藏": hides and closes the secondary windows
    void trayClicked(); // a left click on the icon
    void shutdown();    // "退出", or a close request other than the close box

    static QString versionText() { return QStringLiteral(LANQI_VERSION); }
    static QString trayTip() { return QStringLiteral("岚栖淘宝装修助手:") + versionText(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startUp();
    static QStringList scratchPageNames();
    void writeScratchPages();
    void cleanScratchFiles();
    void setUpTray();
    static void closeWindows(const QStringList &objectNames);

    Catalogue *m_catalogue = nullptr;
    QTimer *m_timer = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    InputFilter *m_filter = nullptr;
    QLineEdit *m_importPath = nullptr;
    QLineEdit *m_exportPath = nullptr;
    QPlainTextEdit *m_workBox = nullptr;
    QString m_lastFolder;
    bool m_shutDown = false;
};

} // namespace lanqi
