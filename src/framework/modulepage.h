#pragma once
// The one page builder: lays out any module from its descriptor and runs its
// actions through the engine, the dialog seam and the preview windows.
#include "framework/module.h"

#include <QHash>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QGridLayout;
class QGroupBox;

namespace lanqi {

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
    // The frame around the code box and the buttons (Module::frameActions).
    QGroupBox *actionsFrame() const { return m_actionsFrame; }

    void runAction(int index);
    void preview();
    void generate();
    void copy();
    void importData();
    void exportData();

private:
    QWidget *buildGroups();
    void addField(QGridLayout *grid, int &slot, int columns, const Field &f);
    QWidget *makeBox(const Field &f);
    void addHidden(const QString &name, const QString &text, bool multiLine);
    void showOutcomeError(const Outcome &o);
    // The module's own work box, or the shared one of the main window.
    void setWorkText(const QString &text, bool shared = false);

    const Module &m_module;
    QHash<QString, QWidget *> m_boxes;
    QHash<int, QPushButton *> m_buttons;
    QHash<int, QGridLayout *> m_grids;
    QPlainTextEdit *m_code = nullptr;
    QGroupBox *m_actionsFrame = nullptr;
};

} // namespace lanqi
