/*
 * Each helper builds a throwaway FormModel for the module, loads the caller's texts with
 * holdTexts, applies one action and copies the model's values back into the caller's Values. The
 * same Values can therefore be carried through several steps.
 */
#include "support/forms.h"

namespace lanqi::test {

void holdTexts(FormModel &form, const Values &values)
{
    FormState state = form.state();
    state.texts = values;
    state.seen = values;
    form.setState(state);
}

void typeIn(const Module &module, Values &values, const QString &name, const QString &text)
{
    FormModel form(module);
    holdTexts(form, values);
    form.setText(name, text);
    values = form.values();
}

ImportStatus importInto(const Module &module, Values &values, const QString &path)
{
    FormModel form(module);
    holdTexts(form, values);
    const ImportStatus status = importFile(form, path);
    values = form.values();
    return status;
}

bool importInto(const Module &module, Values &values, const QStringList &lines)
{
    FormModel form(module);
    holdTexts(form, values);
    const bool ok = importLines(form, lines);
    values = form.values();
    return ok;
}

} // namespace lanqi::test
