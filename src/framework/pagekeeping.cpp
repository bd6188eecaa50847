// What a page keeps for the user beyond its actions: the draft of its form,
// read back when the page is built and written as the form changes; the
// form-wide undo over whole changes; the recent data files.
#include "core/recentfiles.h"
#include "engine/draft.h"
#include "engine/formhistory.h"
#include "framework/draftkeeper.h"
#include "framework/modulepage.h"
#include "framework/pagebinder.h"
#include "framework/pagehooks.h"
#include "framework/pageundo.h"
#include "framework/recentbox.h"
#include "framework/shell.h"

#include <QBoxLayout>

namespace lanqi {

void ModulePage::setUpKeeping()
{
    m_history = new FormHistory(*m_model, this);
    connect(m_binder, &PageBinder::aboutToEdit, m_history, &FormHistory::typing);
    connect(m_binder, &PageBinder::edited, m_history, &FormHistory::settle);
    m_undoKeys = new PageUndo(
        this, [this] { return undoChange(); }, [this] { return redoChange(); });

    m_draftNote = new DraftNote(this);
    if (auto *outer = qobject_cast<QBoxLayout *>(layout()))
        outer->insertWidget(0, m_draftNote);
    connect(m_draftNote, &DraftNote::undoRestore, this, &ModulePage::undoRestore);
    // Drafts are the program window's: a page made on its own (a test's, a
    // tool's) keeps none and reads none.
    if (!shell() || !draftsEnabled())
        return;
    m_draft = new DraftKeeper(
        m_module.id, draftVersion(m_module), [this] { return makeDraft(*m_model).entries; }, this);
    connect(m_draft, &DraftKeeper::writeFailed, m_draftNote, &DraftNote::showWriteFailed);
    restoreDraft(m_draft->readStored());
    connect(m_model, &FormModel::textChanged, m_draft, &DraftKeeper::changed);
}

void ModulePage::restoreDraft(const DraftRead &stored)
{
    if (stored.status == DraftStatus::Missing)
        return;
    if (stored.status != DraftStatus::Ok) {
        m_draftNote->showUnread(stored.status);
        return;
    }
    const FormState start = m_model->state();
    if (stored.draft.entries == makeDraft(*m_model).entries)
        return;
    // The draft goes into a copy first, box by box as an import would, so a
    // draft a box refuses changes nothing and no notice stands over the page
    // as it opens; the page then takes the outcome whole.
    FormModel copy(m_module);
    copy.setState(start);
    if (!applyDraft(copy, stored.draft)) {
        setDraftAside(m_module.id);
        m_draftNote->showUnread(DraftStatus::Damaged);
        return;
    }
    m_beforeDraft = start;
    m_model->setState(copy.state());
    m_history->settle();
    m_draftNote->showRestored();
    if (m_hooks && m_hooks->restored)
        m_hooks->restored(*this);
}

void ModulePage::undoRestore()
{
    if (!m_beforeDraft)
        return;
    // A change of its own: Ctrl+Z brings the draft back.
    m_history->settle();
    m_model->setState(*m_beforeDraft);
    m_history->settle();
    m_beforeDraft.reset();
}

bool ModulePage::undoChange() { return m_history->undo(); }

bool ModulePage::redoChange() { return m_history->redo(); }

void ModulePage::flushDraft()
{
    if (m_draft)
        m_draft->flush();
}

void ModulePage::addRecentFile(const QString &path)
{
    if (!shell())
        return;
    lanqi::addRecentFile(m_module.id, path);
    if (m_recent)
        m_recent->refresh();
}

} // namespace lanqi
