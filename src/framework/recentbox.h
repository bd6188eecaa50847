#pragma once
// "最近的数据文件": a drop-down beside "导入" listing the data files the module
// imported or exported last. A file that is no longer there is shown greyed;
// choosing it is refused as any unreadable file is.
#include <QComboBox>
#include <functional>

namespace lanqi {

class RecentFilesBox : public QComboBox {
    Q_OBJECT
public:
    RecentFilesBox(const QString &moduleId, std::function<void(const QString &)> open, QWidget *parent = nullptr);

    static QString caption() { return QStringLiteral("最近的数据文件"); }
    // Reads the list again; the entries start at row 1.
    void refresh();
    void showPopup() override;

private:
    QString m_moduleId;
    std::function<void(const QString &)> m_open;
};

} // namespace lanqi
