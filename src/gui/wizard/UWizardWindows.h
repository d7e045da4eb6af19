#pragma once
// Registers the wizard pages of the later steps (target schema, item map, summaries, output), the
// destination data viewer, the "Save Session" and batch-file dialogs and the "Database
// Information" dialog with the factories and the main window that make them.
namespace quorlix {

void RegisterWizardPageWindows();
// The set-target-table page's "Create New Table": the table dialogs' create-table dialog, pre-filled
// from the page's source (part of RegisterWizardPageWindows).
void RegisterNewTableCreator();

}  // namespace quorlix
