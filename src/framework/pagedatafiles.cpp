// The page's data-file actions: "导出", "导入" (from the file dialog or the
// list of recent files), "从代码恢复" and "批量生成", through the engine and
// the dialog seam.
#include "framework/modulepage.h"

#include "core/datafile.h"
#include "core/savefile.h"
#include "engine/engine.h"
#include "engine/formhistory.h"
#include "engine/recover.h"
#include "framework/busywork.h"
#include "framework/dialogs.h"
#include "framework/shell.h"
#include "framework/webside.h"

#include <QPushButton>
namespace lanqi {

void ModulePage::exportData()
{
    MainWindowLock lock;
    Values current = values();
    // Each line of a data file holds one box: a box with a line break would
    // make a file its own module refuses. Say which, and offer to join it.
    const QStringList broken = boxesWithLineBreaks(m_module, current);
    if (!broken.isEmpty()) {
        QStringList captions;
        for (const auto &name : broken)
            captions << QStringLiteral("“%1”").arg(boxCaption(m_module, name));
        const QString text = QStringLiteral("%1中有换行。数据文件每行只存一项，带换行的文件导入时会被拒绝。\n\n"
                                            "是否把换行换成空格后导出？选“否”返回修改。")
                                 .arg(captions.join(u'、'));
        if (!dialogs().question(text, QStringLiteral("温馨提示！")))
            return;
        for (const auto &name : broken)
            current.insert(name, joinLineBreaks(current.value(name)));
    }
    const QString path = saveDataFile(QStringLiteral("保存文件"));
    if (path.isEmpty())
        return;
    if (shell())
        shell()->setExportPath(path);
    if (!writeDataFile(path, exportLines(m_module, current))) {
        dialogs().message(cannotWriteMessage(path, lastSaveError()), QStringLiteral("温馨提示！"));
        return;
    }
    addRecentFile(path);
}

void ModulePage::importData()
{
    QString path;
    {
        MainWindowLock lock;
        path = openDataFile(QStringLiteral("打开文件"));
    }
    if (!path.isEmpty())
        importFrom(path);
}

void ModulePage::importFrom(const QString &path)
{
    {
        MainWindowLock lock;
        if (shell())
            shell()->setImportPath(path);
        QStringList read;
        const auto askUtf8
            = [] { return dialogs().question(QString::fromUtf16(ReadAsUtf8Question), QStringLiteral("温馨提示！")); };
        switch (readImportLines(m_module, path, read, askUtf8)) {
        case ImportStatus::Refused: dialogs().message(m_module.refusal, QStringLiteral("温馨提示！")); return;
        case ImportStatus::Unreadable:
            dialogs().message(QStringLiteral("无法读取文件：") + path, QStringLiteral("温馨提示！"));
            return;
        case ImportStatus::Ok: break;
        }
        // One whole change, to be undone as one.
        m_history->settle();
        importLines(*m_model, read);
        m_history->settle();
        addRecentFile(path);
    }
    if (m_module.previewAfterImport)
        preview();
}

void ModulePage::recoverFromCode()
{
    std::optional<QString> code;
    {
        MainWindowLock lock;
        code = dialogs().askLongText(
            QStringLiteral("从代码恢复"),
            QStringLiteral(
                "把“%1”生成的代码粘贴到下面（也可以打开保存着代码的文件），确定后表单恢复成生成这段代码时的内容。")
                .arg(m_module.caption),
            [] { return readCodeFile(QStringLiteral("打开文件")); });
    }
    if (!code)
        return;
    // Read against the form as it stands, off the window's thread: what the
    // code does not carry stays.
    const Module &module = m_module;
    runBusy<Recovery>(
        qobject_cast<QPushButton *>(m_controls.value(QString::fromUtf16(RecoverButton))), QStringLiteral("正在恢复"),
        this,
        [&module, code = *code, state = m_model->state()] {
            FormModel start(module);
            start.setState(state);
            return recover(start, code);
        },
        [this](const Recovery &r) {
            if (!r.ok()) {
                dialogs().message(r.error, QStringLiteral("温馨提示！"));
                return;
            }
            // The boxes were set on a copy of the form as typing would set
            // them, in the order the recovery gives (a colour's decimal box
            // before its #RRGGBB box); the page takes the outcome whole.
            m_history->settle();
            m_model->setState(r.state);
            m_history->settle();
            for (const Notice &n : r.notices)
                dialogs().message(n.text, n.title);
            if (m_module.previewAfterImport)
                preview();
        });
}

BatchDialog *ModulePage::openBatch() { return webSide()->openBatch(m_module, this); }

} // namespace lanqi
