#pragma once
// The one page builder: lays out any module from its descriptor and runs its
// actions through the engine, the dialog seam and the preview windows (or the
// browser on its own tab).
#include "engine/module.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace lanqi {

class BatchDialog;

class ModulePage : public QWidget {
    Q_OBJECT
public:
    explicit ModulePage(const Module &module, QWidget *parent = nullptr);

    const Module &module() const { return m_module; }

    // The texts of every box the descriptor names, as the engine reads them.
    Values values() const;
    QString text(const QString &name) const;
    // Sets a box's text as typing would, running its change reaction.
    void setText(const QString &name, const QString &text);
    QWidget *box(const QString &name) const { return m_boxes.value(name); }
    QPushButton *button(int index) const { return m_buttons.value(index); }
    QPlainTextEdit *codeBox() const { return m_code; }
    // The grid of a group (or of the area below the groups, -1), for hooks that
    // add controls of their own.
    QGridLayout *groupGrid(int group) const { return m_grids.value(group); }
    QWebEngineView *browser() const { return m_browser; }

    // Shows or hides a control the rules name: a field with its caption, a
    // frame (with its cover note), a button.
    void setControlVisible(const QString &name, bool visible);
    void setControlEnabled(const QString &name, bool enabled);

    void runAction(int index);
    void preview();
    void generate();
    void copy(const Button *button = nullptr);
    void importData();
    void exportData();
    // "从代码恢复": the form read back from code the module generated.
    void recoverFromCode();
    // "批量生成": opens the batch dialog over the page (window-modal) and
    // returns it; it goes when closed.
    BatchDialog *openBatch();

    // The buttons every module with a data file gets, beside its own.
    static constexpr const char16_t *RecoverButton = u"从代码恢复";
    static constexpr const char16_t *BatchButton = u"批量生成";

Q_SIGNALS:
    // A box of the page changed its text (after its own reactions ran).
    void boxChanged(const QString &name);

private:
    // Layout (pagelayout.cpp).
    void build();
    QWidget *buildGroups();
    QWidget *buildGroup(int g);
    void addField(QGridLayout *grid, int &slot, int columns, const Field &f);
    QWidget *makeBox(const Field &f);
    QPushButton *dataFileButton(const char16_t *caption, const std::function<void(ModulePage &)> &run);
    QWidget *makeChoice(const Field &f);
    QWidget *frameAround(const Field &f, QWidget *editor);
    void addHidden(const QString &name, const QString &text, bool multiLine);
    QWidget *buildTabPreview();
    void wireReactions();
    void watch(const QString &name, QWidget *box);
    void onBoxChanged(const QString &name);
    void follow(const QString &name);
    void applyEffect(const Effect &effect);

    // Actions.
    void showOutcomeError(const Outcome &o);
    // The module's own work box, or the shared one of the main window.
    void setWorkText(const QString &text, bool shared = false);
    bool showOnTab(const QString &page, bool fromGenerate);
    void showCodeFrame(bool code);
    void afterColourPick();
    // A busy button reads its caption again and is enabled; done before the
    // action's closing message, so the message never stands over "正在生成".
    void endBusy();

    const Module &m_module;
    Values m_defaults;
    QHash<QString, QWidget *> m_boxes;
    QHash<QString, QLabel *> m_labels;    // captions of fields, by field name
    QHash<QString, QWidget *> m_controls; // frames and other named controls
    QHash<QString, QWidget *> m_covers;   // notes shown while a frame is hidden
    QHash<int, QPushButton *> m_buttons;
    QHash<int, QGridLayout *> m_grids;
    QPlainTextEdit *m_code = nullptr;
    QWidget *m_actions = nullptr; // the code box and buttons
    QWebEngineView *m_browser = nullptr;
    QWidget *m_browserFrame = nullptr;
    QWidget *m_cover = nullptr;
    bool m_reacting = false;
    // The module's following boxes: the texts last seen, so that only a real
    // change runs them, and whether their writes are being made.
    Values m_seen;
    bool m_following = false;
    // Hidden multi-line boxes give back their text exactly as it was set: a
    // text document would turn CR LF into LF and no-break spaces into spaces,
    // and a template set at run time must reach the code unchanged. An edit
    // that bypasses setText drops the entry and the box is read as shown.
    QHash<QString, QString> m_exact;
    bool m_settingExact = false;
    QPointer<QPushButton> m_busy;
    QString m_busyCaption;
};

} // namespace lanqi
