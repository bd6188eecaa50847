#pragma once
// The one page builder: lays out any module from its descriptor, binds the
// widgets to the module's form model and runs the actions through the engine,
// the dialog seam and the preview windows (or the browser on its own tab).
// Every reaction to a change of a box lives in the form model; the page only
// shows it.
#include "engine/formmodel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWebEngineView;

namespace lanqi {

class BatchDialog;
class DraftKeeper;
struct DraftRead;
class DraftNote;
class FormHistory;
class PageBinder;
class PageUndo;
class RecentFilesBox;
class Swatch;
struct PageHooks;

class ModulePage : public QWidget {
    Q_OBJECT
public:
    explicit ModulePage(const Module &module, QWidget *parent = nullptr);
    ~ModulePage() override;

    const Module &module() const { return m_module; }
    FormModel &model() { return *m_model; }

    // The texts of every box of the form, as the engine reads them.
    const Values &values() const { return m_model->values(); }
    QString text(const QString &name) const;
    // Sets a box's text as typing would: the form's reactions run. The page's
    // own work boxes take the text as it is.
    void setText(const QString &name, const QString &text);

    // The widgets hooks may arrange.
    QWidget *box(const QString &name) const { return m_boxes.value(name); }
    QPushButton *button(int index) const { return m_buttons.value(index); }
    QPlainTextEdit *codeBox() const { return m_code; }
    // The grid of a group (or of the area below the groups, -1), for hooks that
    // add controls of their own.
    QGridLayout *groupGrid(int group) const { return m_grids.value(group); }
    QWebEngineView *browser() const { return m_browser; }
    // A frame the descriptor names (a group's, or one of the tab preview's).
    QGroupBox *frame(const QString &name) const;
    // The option buttons of a choice shown as options.
    QButtonGroup *optionGroup(const QString &field) const { return m_optionGroups.value(field); }
    Swatch *swatch(const QString &name) const;
    // The inner tab control of the groups, where the module has one.
    QTabWidget *tabs() const { return m_tabs; }

    void runAction(int index);
    void preview();
    void generate();
    void copy(const Button *button = nullptr);
    void importData();
    // "导入" of a file already chosen (from "最近的数据文件").
    void importFrom(const QString &path);
    void exportData();
    // "从代码恢复": the form read back from code the module generated.
    void recoverFromCode();
    // "批量生成": opens the batch dialog over the page (window-modal) and
    // returns it; it goes when closed.
    BatchDialog *openBatch();

    // Form-wide undo (Ctrl+Z, Ctrl+Y): whole changes of the form, beside each
    // box's own undo. False when there is no step.
    FormHistory &history() { return *m_history; }
    bool undoChange();
    bool redoChange();
    // The line about a draft of an earlier run, and the drop-down of recent
    // data files (null on a page without a data file).
    DraftNote *draftNote() const { return m_draftNote; }
    RecentFilesBox *recentFiles() const { return m_recent; }
    // Writes a pending draft at once (also done on quit).
    void flushDraft();

    // The browser showing this page's preview now, if any: the tab's own,
    // visible and uncovered, or an open preview window whose page is this
    // page's preview.
    QWebEngineView *showingPreview() const;
    // Makes the showing preview again from the form, silently (live preview).
    void refreshLivePreview();

    // The buttons every module with a data file gets, beside its own.
    static constexpr const char16_t *RecoverButton = u"从代码恢复";
    static constexpr const char16_t *BatchButton = u"批量生成";

Q_SIGNALS:
    // The user changed a box (the form has reacted).
    void boxEdited(const QString &name);
    // A live refresh has loaded the page and put it back where it was scrolled.
    void livePreviewShown();

private:
    // Layout (pagebuilder.cpp).
    void build();
    QWidget *buildGroups();
    QWidget *buildGroup(int g);
    void addField(QGridLayout *grid, int &slot, int columns, const Field &f);
    QWidget *makeBox(const Field &f);
    QPushButton *dataFileButton(const char16_t *caption, const std::function<void(ModulePage &)> &run);
    QWidget *makeChoice(const Field &f);
    QWidget *frameAround(const Field &f, QWidget *editor);
    // A box the page does not show: a box of the model, or a work box of the
    // page's own holding text.
    void addHidden(const QString &name, bool multiLine, const QString &text = {});
    QWidget *buildTabPreview();
    void addControl(const QString &name, QWidget *control);

    // Drafts and form-wide undo (pagekeeping.cpp).
    void setUpKeeping();
    void restoreDraft(const DraftRead &stored);
    void undoRestore();
    void addRecentFile(const QString &path);

    // Actions (modulepage.cpp).
    void showOutcomeError(const Outcome &o);
    // The module's own work box, or the shared one of the main window.
    void setWorkText(const QString &text, bool shared = false);
    bool showOnTab(const QString &page, bool fromGenerate);
    void showCodeFrame(bool code);
    void afterColourPick();
    // A busy button reads its caption again and is enabled; done before the
    // action's closing message, so the message never stands over "正在生成".
    void endBusy();
    // Live preview (livepreview.cpp): typing restarts the pause after which
    // the showing preview is made again.
    void followTyping();

    const Module &m_module;
    const PageHooks *m_hooks;
    FormModel *m_model;
    PageBinder *m_binder;
    QHash<QString, QWidget *> m_boxes;
    QHash<QString, QWidget *> m_controls; // fields, frames, buttons and other named controls
    QHash<QString, QButtonGroup *> m_optionGroups;
    QHash<int, QPushButton *> m_buttons;
    QHash<int, QGridLayout *> m_grids;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_code = nullptr;
    QWidget *m_actions = nullptr; // the code box and buttons
    QWebEngineView *m_browser = nullptr;
    QWidget *m_browserFrame = nullptr;
    QWidget *m_cover = nullptr;
    // The page's own hidden text boxes give back their text exactly as the page
    // set it; an edit past the page drops the entry and the box reads as shown.
    QHash<QString, QString> m_exact;
    bool m_settingExact = false;
    FormHistory *m_history = nullptr;
    PageUndo *m_undoKeys = nullptr;
    DraftKeeper *m_draft = nullptr;
    DraftNote *m_draftNote = nullptr;
    RecentFilesBox *m_recent = nullptr;
    std::optional<FormState> m_beforeDraft; // the start values a restored draft replaced
    QPointer<QPushButton> m_busy;
    QString m_busyCaption;
    QTimer *m_liveTimer = nullptr; // pages with "预览效果" only
};

} // namespace lanqi
