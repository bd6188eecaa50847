/*
 * Builds and restores form drafts. A draft holds the module's data-file lines in order, then the
 * extra boxes from draftExtraBoxes, tagged with the module id and a version derived from both
 * lists. makeDraft reads the texts in that order. applyDraft checks id, version and size, imports
 * the lines through importLines, then sets each extra box by its index after the lines.
 */
#include "engine/draft.h"

#include "engine/engine.h"

namespace lanqi {

QStringList draftExtraBoxes(const Module &module)
{
    QStringList derived;
    for (const auto &d : module.derived)
        derived << d.target;
    QStringList boxes;
    for (const auto &f : module.fields) {
        const bool filled = f.kind != FieldKind::Hidden;
        // A non-hidden field becomes an extra unless a data-file line or a derived rule already
        // fills it; duplicates are skipped, so each box is stored once.
        if (filled && !module.lines.contains(f.name) && !derived.contains(f.name) && !boxes.contains(f.name))
            boxes << f.name;
    }
    for (const auto &name : module.draftExtras)
        if (!module.lines.contains(name) && !boxes.contains(name))
            boxes << name;
    return boxes;
}

QString draftVersion(const Module &module)
{
    return QString::number(module.lineCount()) + u'-' + namesFingerprint(module.lines + draftExtraBoxes(module));
}

DraftFile makeDraft(const FormModel &form)
{
    const Module &module = form.module();
    DraftFile draft{module.id, draftVersion(module), {}};
    for (const auto &name : module.lines)
        draft.entries << form.text(name);
    for (const auto &name : draftExtraBoxes(module))
        draft.entries << form.text(name);
    return draft;
}

bool applyDraft(FormModel &form, const DraftFile &draft)
{
    const Module &module = form.module();
    const QStringList extras = draftExtraBoxes(module);
    if (draft.id != module.id || draft.version != draftVersion(module)
        || draft.entries.size() != module.lines.size() + extras.size())
        return false;
    if (!importLines(form, draft.entries.mid(0, module.lines.size())))
        return false;
    for (qsizetype i = 0; i < extras.size(); ++i)
        form.setText(extras.at(i), draft.entries.at(module.lines.size() + i));
    return true;
}

} // namespace lanqi
