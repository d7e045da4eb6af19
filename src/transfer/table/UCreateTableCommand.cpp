/*
 * Drives the create-table dialog that the window layer supplies through DialogMaker. The
 * constructor makes the dialog or raises an error, and the setters pass the creator on to the
 * dialog. Execute and ExecuteWithTableInfo fill the dialog and show it modally. Execute copies the
 * helper's column types as they are, or builds default-typed columns from the helper's bare names.
 * It then hands FieldTypes to the dialog by pointer, so the command must outlive the dialog's use
 * of that list.
 */
#include "transfer/table/UCreateTableCommand.h"

#include "db/dialect/UTableCreator.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/table/UTableCreateHelper.h"

namespace quorlix {

TCreateTableCommand::TDialogMaker TCreateTableCommand::DialogMaker;

TCreateTableCommand::TCreateTableCommand() {
    // Both cases raise the same error: no maker is registered, or the maker returned no dialog.
    if (!DialogMaker) throw Exception("The create-table dialog is not available without the window");
    CreateTableDlg = DialogMaker();
    if (!CreateTableDlg) throw Exception("The create-table dialog is not available without the window");
}

TCreateTableCommand::~TCreateTableCommand() = default;

// The creator is kept here too, because FillDefaultFieldTypes reads its default type.
void TCreateTableCommand::SetTableCreator(TTableCreator* creator) {
    TableCreator = creator;
    CreateTableDlg->SetTableCreator(creator);
}

bool TCreateTableCommand::Execute() {
    CreateTableDlg->SetDictionary(Dictionary);
    if (TableCreateHelper) {
        // The schema the caller chose wins over the one selected in the object tree.
        if (!TableCreateHelper->Schema.empty()) CreateTableDlg->SetSchema(TableCreateHelper->Schema);
        CreateTableDlg->SetTableName(TableCreateHelper->TableName);
        if (!TableCreateHelper->FieldTypes.Empty())
            FieldTypes.Assign(TableCreateHelper->FieldTypes);
        else if (!TableCreateHelper->FieldNames.Empty())
            FillDefaultFieldTypes();
    }
    // Without a helper, the dialog gets FieldTypes as it already stood.
    CreateTableDlg->SetFieldTypes(&FieldTypes);
    CreateTableDlg->LoadFieldTypes();
    return CreateTableDlg->ShowModal();
}

bool TCreateTableCommand::ExecuteWithTableInfo(const TTableInfo& info) {
    CreateTableDlg->SetDictionary(Dictionary);
    CreateTableDlg->LoadTableInfo(info);
    return CreateTableDlg->ShowModal();
}

std::string TCreateTableCommand::GetTableName() { return CreateTableDlg->GetTableName(); }

void TCreateTableCommand::FillDefaultFieldTypes() {
    FieldTypes.Clear();
    if (!TableCreateHelper) return;
    // Without a creator, every column gets an empty type.
    const std::string type = TableCreator ? TableCreator->DefaultFieldType : std::string();
    const TStringList& names = TableCreateHelper->FieldNames;
    for (size_t i = 0; i < names.Count(); ++i) {
        std::string name = names[i];
        if (name.empty()) name = "Field_" + IntToStr(static_cast<int64_t>(i));
        // A repeated name takes the first free suffix from 2: the names "id", "id", "id" become
        // id, id_2 and id_3, and an empty third name becomes Field_2.
        if (FieldTypes.IndexOfName(name) >= 0) {
            int k = 2;
            while (FieldTypes.IndexOfName(name + "_" + IntToStr(k)) >= 0) ++k;
            name += "_" + IntToStr(k);
        }
        FieldTypes.AddPair(name, type);
    }
}

}  // namespace quorlix
