#pragma once
// A module is data: its fields, its substitution steps, its data-file layout,
// its messages and its action buttons. One engine runs every module from this
// description and one page builder lays it out; what a module does beyond the
// scheme is a small hook beside its descriptor.
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace lanqi {

class ModulePage;

enum class FieldKind {
    Line,      // single-line box
    MultiLine, // multi-line box (rich-text boxes of the original forms)
    Colour,    // colour pair: decimal box (name), #RRGGBB box (hexName), swatch
    Combo,     // drop-down list; its text is the value
    Hidden,    // a box the user never sees but the data file carries
};

struct Field {
    QString name;  // objectName of the box; for a colour, of the decimal box
    QString label; // caption beside the box, shown as given
    QString defaultText;
    FieldKind kind = FieldKind::Line;
    int group = -1; // index into Module::groups; -1 places it below the groups

    // Colour pairs.
    QString hexName;
    QString swatchName;
    QString hexDefault; // empty: derived from defaultText

    // Drop-down lists: the items; defaultText is the one selected.
    QStringList items;

    // Single-line boxes.
    int maxLength = 0;
    bool digitsOnly = false; // only 0-9 and Backspace can be typed

    QString hint;          // small text shown after the box
    int sideButton = -1;   // an action button shown beside the box
};

struct Group {
    QString caption;
    QString objectName; // frames only; tabs live in Module::tabControl
    QStringList notes;  // paragraphs of a note label shown in the group
    int columns = 1;    // label/box pairs per row, fields flow row by row
};

enum class Action { Preview, Generate, Copy, Import, Export, Custom };

struct Button {
    int index = 0;
    QString caption;
    Action action = Action::Custom;
    bool enabledAtStart = true;
    QString objectName; // empty: "<buttonArray>(<index>)"
    std::function<void(ModulePage &)> run; // Custom actions
    bool inRow = true; // false: placed by the field that names it (sideButton)
};

struct Step {
    QString search;
    QString field;  // the box whose text is inserted
    QString fixed;  // inserted when field is empty
};

using Values = QHash<QString, QString>;

// The outcome of a substitution: the text, or the message that stopped it.
struct Outcome {
    QString text;
    QString error;
    QString errorTitle;
    bool ok() const { return error.isEmpty(); }
};

enum class PreviewWindowKind { Form3, Form7 };

struct Module {
    QString id;       // command-line id: switch3, top9, ...
    QString caption;  // "3图切换"
    QString templateFile; // name in the templates resource, e.g. "switch3.html"

    QString templateBox; // hidden box holding the template
    QString workBox;     // empty: the shared work box
    QString codeBox;
    QString codeBoxInitial;

    QString buttonArray; // "Command16"
    QList<Button> buttons;

    QString tabControl;  // inner tab control of the groups, e.g. "SSTab9"; empty: frames
    int actionsGroup = -1; // the group holding the code box and the buttons; -1: above the groups
    bool frameActions = false; // above the groups, the code box and buttons in a frame of their own
    QList<Group> groups;
    QList<Field> fields; // in layout order

    QList<Step> steps;   // substitution order
    QStringList lines;   // data-file line order (box names)
    QString refusal;     // import refused

    QString generatedMessage = QStringLiteral("成功生成网页代码");
    QString copiedMessage = QStringLiteral("成功复制网页代码");

    bool previewArmsTimer = true;
    // The template is a whole page of its own: no action puts it into the
    // preview page skeleton.
    bool wholePage = false;
    // Run the steps over the template before it goes into the preview page (the
    // validated modules), instead of over the whole page.
    bool substituteBeforeSkeleton = false;
    PreviewWindowKind previewWindow = PreviewWindowKind::Form3;
    // A fixed-size preview of the module's own size: both preview windows are
    // closed first and Form7 opens at this client size, centred.
    QSize previewSize;

    // Replaces the plain step list where a module checks its fields while it
    // substitutes; gets the template text and the field values.
    std::function<Outcome(const Module &, const Values &, QString)> substitute;
    // Runs once after the page is built (extra widgets, reactions).
    std::function<void(ModulePage &)> setup;

    int lineCount() const { return int(lines.size()); }
    const Field *field(const QString &name) const;
    const Button *button(int index) const;
    QString buttonName(int index) const;
};

} // namespace lanqi
