#pragma once
// A module is data: its fields, its substitution steps, its data-file layout,
// its messages and its action buttons. One engine runs every module from this
// description and one page builder lays it out; what a module does beyond the
// scheme is a small hook beside its descriptor.
//
// Boxes are named by their objectName. Every name a descriptor uses (a field,
// a hidden box, a frame, a button) is the name a test or a rule finds it by.
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lanqi {

using Values = QHash<QString, QString>;

enum class FieldKind {
    Line,      // single-line box
    MultiLine, // multi-line box (rich-text boxes of the original forms)
    Colour,    // colour pair: decimal box (name), #RRGGBB box (hexName), swatch
    Combo,     // drop-down list; its text is the value
    Choice,    // a hidden box (name) shown as a list, option buttons or a check box
    Hidden,    // a box the user never sees
};

enum class ChoiceStyle { List, Options, Check };

// A place in a group's grid, for pages laid out like their output.
struct GridCell {
    int row = -1;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    bool isSet() const { return row >= 0; }
};

struct Field {
    QString name;  // objectName of the box; for a colour, of the decimal box
    QString label; // caption beside the box, shown as given
    QString defaultText;
    FieldKind kind = FieldKind::Line;
    int group = -1; // index into Module::groups; -1 places it below the groups

    // Colour pairs. The second box receives colourFormat with "%1" replaced by
    // #RRGGBB (a whole declaration where a template wants one); empty: "%1".
    QString hexName;
    QString swatchName;
    std::optional<QString> hexDefault; // none: derived from defaultText
    QString colourFormat;
    // This #RRGGBB leaves the second box empty: white picked for a background
    // that may be left out means no background at all.
    QString noneColour;

    // Lists: the items (Combo) or the captions (Choice); defaultText is the
    // value selected at start.
    QStringList items;

    // Choices: the value each caption stands for (Check: {unchecked, checked}),
    // the list or check box (widgetName) or one option button per caption.
    // A value the choices do not offer selects nothing.
    ChoiceStyle choiceStyle = ChoiceStyle::List;
    QStringList choiceValues;
    QString widgetName;
    QStringList optionNames;
    bool editable = false; // an editable list: typed text is not used
    // No option shows chosen at start, whatever the start value stands for.
    bool unchosenAtStart = false;

    // Single-line boxes. No length limit unless the descriptor sets one.
    int maxLength = 0;
    bool digitsOnly = false; // only 0-9 can get in, however it arrives
    // Applied to every change of the box, as typing would (the caret ends up
    // at the end); also to values set from files and the command line.
    std::function<QString(const QString &)> normalise;
    // The link check of picture addresses: a text of 8 or more characters
    // without a link format is replaced by a hint, and the box takes at most 7
    // characters until its next change.
    bool linkCheck = false;

    // A value a data file (or the command line) may not bring into the box:
    // such a file is refused as a whole and no box changes.
    std::function<bool(const QString &)> accepts;

    QString hint;        // small text shown after the box
    int sideButton = -1; // an action button shown beside the box
    bool enabledAtStart = true;
    bool visibleAtStart = true;

    // Layout beyond the flowing grid.
    GridCell cell;        // an explicit place; the label, if any, takes the cell before
    QSize size{-1, -1};   // fixed width and/or height in pixels
    bool centred = false; // text centred in its box
    QString frame;        // caption of a frame drawn around the box
    QString labelName;    // objectName of the caption, where one is named
};

struct Group {
    QString caption;
    QString objectName; // frames only; tabs live in Module::tabControl
    QStringList notes;  // paragraphs of a note label shown in the group
    int columns = 1;    // label/box pairs per row, fields flow row by row
    bool visibleAtStart = true;
    QString coverNote;  // shown in the group's place while it is hidden
    QList<int> buttons; // action buttons shown in the group, after its fields
    // The group sits in the frame of the code box and buttons, below them.
    bool withActions = false;
    // A frame that stands to the right of the one before it, in one row
    // (a result beside the step that makes it).
    bool beside = false;
};

enum class Action { Preview, Generate, Copy, Import, Export, Render, Custom };

struct Button {
    int index = 0;
    QString caption;
    Action action = Action::Custom;
    bool enabledAtStart = true;
    QString objectName; // empty: "<buttonArray>(<index>)"
    bool inRow = true;  // false: placed by the field or group that names it
    // Copy buttons: the box they copy (empty: the code box) and their message
    // (empty: the module's copiedMessage).
    QString copyBox;
    QString message;
    // Shown while the action runs, with the button disabled.
    QString busyCaption;
};

// One substitution step: every occurrence of search is replaced by the text of
// field, or by fixed when no field is named. A preview may insert another box
// (previewField) where generated code inserts the step's usual value. With
// searchBox, the text searched for is search followed by that box's text: a
// marker picked at run time, such as the place a heading goes.
struct Step {
    QString search;
    QString field;
    QString fixed;
    QString previewField;
    QString searchBox;
};

// A box whose text follows another's: an encoded account, the digits of an
// address, a declaration around a colour. Recomputed on every change of the
// source, from its start text too.
struct Derived {
    QString target;
    QString source;
    std::function<QString(const QString &)> rule;
    // The source's text from the target's, where the rule can be undone; a
    // form read back from code that carries only the target gets its source.
    std::function<QString(const QString &)> inverse = {};
};

// Checked before a substitution; the first that fails stops it with its message.
enum class Check { NonEmpty, LinkFormat };
struct Requirement {
    QString field;
    Check check = Check::NonEmpty;
    QString message;
    QString title;
};

// What a box's text does to other controls (by objectName: a field, with its
// caption; a frame; a button). The first effect runs on every change; then the
// effects of the cases that match, in order. Text that no case matches
// changes nothing beyond the first effect.
struct Effect {
    QStringList show, hide, enable, disable;
};
struct StateCase {
    QString text;
    bool contains = false; // match when the text contains it, not only when equal
    Effect effect;
};
struct StateRule {
    QString source;
    Effect first;
    QList<StateCase> cases;
};

// After generating, the text between two delimiters of the code goes into a
// box of its own (an address cut out of a link, for example).
struct Extract {
    QString box;
    QString after;
    QString before;
};

// A preview in a browser on the module's own tab instead of a preview window.
struct TabPreview {
    QString browser; // objectName of the browser
    QString frame;   // the frame holding the browser
    // With a code frame, generate and copy show it in the browser frame's
    // place and preview shows the browser again.
    QString codeFrame;
    QString file; // scratch file in the work folder; empty: the preview file
    // A page template of its own (a resource), with its hidden template and
    // work boxes; empty: the module's template in the preview page skeleton.
    QString templateFile;
    QString templateBox;
    QString workBox;
    // Written at start-up with the default preview and shown until the first one.
    QString startupFile;
    // A frame with this caption covers the browser until the first generate.
    QString cover;
    // Generate shows the code itself in the browser; the scratch file is
    // removed once the message is closed and the page is in.
    bool onGenerate = false;
    QString note;
};

// Where the catalogue puts the module's page.
struct Placement {
    int mainTab = -1;
    QString inner; // inner tab control; empty: the main tab itself
    int innerIndex = 0;
    int selectEntry = -1; // index i of Image4(i)/Command15(i) on its select page
    QString tabCaption;   // empty: the module's caption
};

// The outcome of a substitution: the text, or the message that stopped it.
struct Outcome {
    QString text;
    QString error;
    QString errorTitle;
    bool ok() const { return error.isEmpty(); }
};

enum class PreviewWindowKind { Form3, Form7 };
enum class Mode { Generate, Preview };

struct Module {
    QString id;           // command-line id: switch3, top9, ...
    QString caption;      // "3图切换"
    QString templateFile; // name in the templates resource, e.g. "switch3.html"
    // The template is the text of templateBox, set while the program runs (a
    // loaded package, or a template a choice selects).
    bool templateInBox = false;
    // The template comes from a module package the user loads: the package's
    // header lines go into these boxes, in order, and its template into the
    // template box. Empty: no package.
    QStringList packageHeader;
    Placement placement;

    QString templateBox; // hidden box holding the template
    QString workBox;     // empty: the shared work box
    QString codeBox;
    QString codeBoxInitial;

    QString buttonArray; // "Command16"
    QList<Button> buttons;

    QString tabControl;        // inner tab control of the groups, e.g. "SSTab9"; empty: frames
    int actionsGroup = -1;     // the group holding the code box and the buttons; -1: above the groups
    bool frameActions = false; // above the groups, the code box and buttons in a frame of their own
    QList<Group> groups;
    QList<Field> fields; // in layout order

    QList<Step> steps; // substitution order
    QList<Derived> derived;
    // Boxes that follow others by the module's own arithmetic (the package's
    // prices): called after a box's text changed, with every value, it sets the
    // boxes that follow; what it sets calls for nothing more. Setting a box to
    // the text it already holds is no change and calls nothing.
    std::function<void(Values &values, const QString &changed)> follow;
    QList<Requirement> requirements;
    QList<StateRule> rules;
    QList<Extract> extracts;
    QStringList lines;         // data-file line order (box names); empty: no data file
    QStringList clearOnImport; // emptied before an accepted file is read in
    QString refusal;           // import refused
    // Hidden boxes a draft of the page keeps besides the data file and the
    // boxes the user fills (the package chosen last).
    QStringList draftExtras;

    QString generatedMessage = QStringLiteral("成功生成网页代码");
    QString copiedMessage = QStringLiteral("成功复制网页代码");

    bool previewArmsTimer = true;
    bool previewAfterColourPick = false;
    bool previewAfterImport = false;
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
    TabPreview tabPreview; // used when tabPreview.browser is set

    // Replaces the plain step list where a module checks its fields while it
    // substitutes; gets the template text and the field values.
    std::function<Outcome(const Module &, const Values &, QString)> substitute;
    // Applied to generated code after the steps (not to a preview page): what
    // the code box receives where a module trims its own template's framing.
    std::function<QString(const QString &)> finishCode;
    // The page a "生成图片" button renders to a picture; null: no picture.
    std::function<Outcome(const Module &, const Values &)> renderPage;

    int lineCount() const { return int(lines.size()); }
    bool hasDataFile() const { return !lines.isEmpty(); }
    bool previewsOnTab() const { return !tabPreview.browser.isEmpty(); }
    bool fromPackage() const { return !packageHeader.isEmpty(); }
    const Field *field(const QString &name) const;
    const Button *button(int index) const;
    QString buttonName(int index) const;
};

// The opening every descriptor shares: names, template, boxes and the scheme's
// buttons in the order the module's button table gives them (copy buttons
// start disabled).
struct ModuleHeader {
    QString id;
    QString caption;
    QString templateFile;
    QString templateBox;
    QString workBox;
    QString codeBox;
    QString codeBoxInitial;
    QString buttonArray;
};
struct ActionSlot {
    QString caption;
    Action action;
};
Module openModule(const ModuleHeader &header, const QList<ActionSlot> &actions);

} // namespace lanqi
