/*
 * Builds a drop-down whose row 0 is always the caption and whose later rows each hold a recent
 * file's path as item data. Choosing a row snaps the box back to the caption and hands the path to
 * the open callback.
 */
#include "framework/recentbox.h"

#include "core/recentfiles.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QPalette>

namespace lanqi {

RecentFilesBox::RecentFilesBox(const QString &moduleId, std::function<void(const QString &)> open, QWidget *parent)
    : QComboBox(parent)
    , m_moduleId(moduleId)
    , m_open(std::move(open))
{
    setObjectName(caption());
    setToolTip(caption());
    // As wide as its caption; the list opens as wide as the paths.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Two characters wider than the caption.
    setMinimumContentsLength(int(caption().size()) + 2);
    refresh();
    connect(this, &QComboBox::activated, this, [this](int row) {
        const QString path = itemData(row).toString();
        // The caption is reselected before the callback runs. Choosing row 0, or a row with no
        // path, opens nothing.
        setCurrentIndex(0);
        if (row > 0 && !path.isEmpty())
            m_open(path);
    });
}

void RecentFilesBox::refresh()
{
    clear();
    addItem(caption());
    const QStringList files = recentFiles(m_moduleId);
    for (const QString &path : files) {
        const QFileInfo info(path);
        addItem(info.fileName() + QStringLiteral("  —  ") + QDir::toNativeSeparators(info.absolutePath()), path);
        const int row = count() - 1;
        setItemData(row, QDir::toNativeSeparators(path), Qt::ToolTipRole);
        // A missing file is only greyed out; it stays choosable and its path still reaches the
        // callback.
        if (!info.isFile())
            setItemData(row, palette().color(QPalette::Disabled, QPalette::Text), Qt::ForegroundRole);
    }
    // The box is disabled when the module has no recent files.
    setEnabled(!files.isEmpty());
    setCurrentIndex(0);
}

void RecentFilesBox::showPopup()
{
    // Files come and go while the program runs: the greying is of the moment.
    refresh();
    // The list is widened to its longest entry plus a 24-pixel margin.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) + 24);
    QComboBox::showPopup();
}

} // namespace lanqi
