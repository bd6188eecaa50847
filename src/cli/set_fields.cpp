#include "cli/set_fields.h"
#include "cli/output.h"

#include "cli/package_command.h"
#include "engine/engine.h"

#include <QFileInfo>

namespace lanqi::cli {

namespace {

// The caption that names a field: its own, else that of the frame it sits in
// alone.
QString captionOf(const Module &m, const Field &f)
{
    if (!f.label.isEmpty())
        return bareLabel(f.label);
    if (!f.frame.isEmpty())
        return f.frame;
    if (f.group < 0 || f.group >= m.groups.size() || f.kind == FieldKind::Hidden)
        return {};
    int shown = 0;
    for (const auto &other : m.fields)
        if (other.group == f.group && other.kind != FieldKind::Hidden)
            ++shown;
    return shown == 1 ? m.groups.at(f.group).caption : QString();
}

// The boxes FIELD may mean: one by objectName, else every field of that caption.
QStringList boxesNamed(const Module &m, const QString &key)
{
    for (const auto &f : m.fields) {
        if (f.name == key || (!f.widgetName.isEmpty() && f.widgetName == key))
            return {f.name};
        if (!f.hexName.isEmpty() && f.hexName == key)
            return {f.hexName};
    }
    // An array of option buttons names its choice ("Option5", "Option5(1)").
    QStringList found;
    for (const auto &f : m.fields)
        for (const auto &option : f.optionNames)
            if ((option == key || option.startsWith(key + u'(')) && !found.contains(f.name))
                found << f.name;
    if (!found.isEmpty())
        return found;
    const QString caption = bareLabel(key);
    for (const auto &f : m.fields)
        if (!caption.isEmpty() && captionOf(m, f) == caption)
            found << f.name;
    return found;
}

// What naming one option button may say: switched on.
bool isSwitchedOn(const QString &value)
{
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"是";
}

// The values a choice offers, each with its caption: "“1”（风格<一>）、“2”（风格<二>）".
// A value that is a whole piece of code is offered by its caption alone,
// which --set takes as well.
QString offered(const Field &f)
{
    QStringList values;
    for (qsizetype i = 0; i < f.choiceValues.size(); ++i) {
        const QString value = f.choiceValues.at(i);
        const QString caption = f.choiceStyle == ChoiceStyle::Check ? QString() : f.items.value(i);
        if (caption.isEmpty() || caption == value)
            values << QStringLiteral("“%1”").arg(value);
        else if (value.size() > 20)
            values << QStringLiteral("“%1”").arg(caption);
        else
            values << QStringLiteral("“%1”（%2）").arg(value, caption);
    }
    return values.join(u'、');
}

} // namespace

int setFields(FormModel &form, const QStringList &assignments, QString *error)
{
    const Module &module = form.module();
    for (const auto &a : assignments) {
        const qsizetype eq = a.indexOf(u'=');
        if (eq <= 0) {
            *error = QStringLiteral("--set 需要 FIELD=VALUE：%1").arg(a);
            return 2;
        }
        const QString key = a.left(eq);
        QString value = a.mid(eq + 1);
        const QStringList boxes = boxesNamed(module, key);
        if (boxes.isEmpty()) {
            *error = QStringLiteral("模块 %1 没有字段“%2”。").arg(module.id, key);
            return 2;
        }
        if (boxes.size() > 1) {
            *error = QStringLiteral("字段名“%1”不唯一，请改用控件名：%2").arg(key, boxes.join(QStringLiteral("、")));
            return 2;
        }
        const QString name = boxes.first();
        const Field *f = module.field(name);
        if (f && f->name == name) {
            if (f->kind == FieldKind::Choice && !f->choiceValues.isEmpty()) {
                // One option button of a choice, named on its own, is switched
                // on: "Option2=1" chooses that button, not the value 1.
                if (const qsizetype button = f->optionNames.indexOf(key); button >= 0 && f->optionNames.size() > 1) {
                    if (!isSwitchedOn(value)) {
                        *error = QStringLiteral("选项按钮 %1 只能选中：请写 %1=1，或给字段 %2 一个值（%3）。")
                                     .arg(key, name, offered(*f));
                        return 1;
                    }
                    value = f->choiceValues.value(button);
                } else if (const qsizetype i = f->items.indexOf(value); i >= 0) {
                    // A caption stands for its value; a check box's caption for checked.
                    value = f->choiceValues.value(f->choiceStyle == ChoiceStyle::Check ? 1 : i);
                }
                if (!f->choiceValues.contains(value)) {
                    *error = QStringLiteral("字段 %1 不接受值“%2”。可用的值：%3").arg(name, value, offered(*f));
                    return 1;
                }
            }
            if (f->accepts && !f->accepts(value)) {
                *error = QStringLiteral("字段 %1 不接受值“%2”。").arg(name, value);
                return 1;
            }
        }
        form.setText(name, value);
    }
    return 0;
}

int loadDataFile(FormModel &form, const QString &file)
{
    if (file.isEmpty())
        return 0;
    if (!QFileInfo(file).isFile())
        return fail(2, QStringLiteral("找不到文件：%1").arg(file));
    // A file an editor saved in UTF-8 is read so, and the command says it did.
    const auto utf8 = [&file] {
        put(stderr, QStringLiteral("注意：%1 是 UTF-8 编码的，已按 UTF-8 读取。\n").arg(file));
        return true;
    };
    switch (importFile(form, file, utf8)) {
    case ImportStatus::Ok: return 0;
    case ImportStatus::Refused: return fail(1, form.module().refusal);
    case ImportStatus::Unreadable: break;
    }
    return fail(2, QStringLiteral("无法读取文件：%1").arg(file));
}

int tellNotices(const Module &module, const QList<Notice> &notices)
{
    int code = 0;
    for (const Notice &n : notices) {
        put(stderr, QStringLiteral("“%1”：%2\n").arg(boxCaption(module, n.box), n.text));
        if (n.refused)
            code = 1;
    }
    return code;
}

int fillForm(FormModel &form, const QString &dataFile, const QString &package, const QStringList &sets)
{
    if (int rc = loadDataFile(form, dataFile))
        return rc;
    if (int rc = applyPackageOption(form, package))
        return rc;
    QString error;
    if (int rc = setFields(form, sets, &error))
        return fail(rc, error);
    return tellNotices(form.module(), form.takeNotices());
}

} // namespace lanqi::cli
