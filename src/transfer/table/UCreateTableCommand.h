#pragma once
// TCreateTableCommand: the create-table dialog driven from code, empty, pre-filled from a column
// type list (a TTableCreateHelper) or from a table description; used by the object tree's "Create
// Table" (TNewTableCreator) and by the transfer when a target table is created for a source.
//
// The dialog itself is a window: the window layer registers its maker (DialogMaker). Without one
// (a run without the window) making the command raises "The create-table dialog is not available
// without the window".
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

// What the command needs of the create-table dialog. Objects handed in are not owned.
class ICreateTableDialog {
public:
    virtual ~ICreateTableDialog() = default;
    virtual void SetTableCreator(TTableCreator* creator) = 0;
    virtual void SetDictionary(TDBDictionary* dictionary) = 0;
    virtual void SetSchema(const std::string& schema) = 0;
    virtual void SetTableName(const std::string& name) = 0;
    virtual std::string GetTableName() = 0;
    virtual void SetFieldTypes(TStringList* fieldTypes) = 0;
    virtual void LoadFieldTypes() = 0;
    virtual void LoadTableInfo(const TTableInfo& info) = 0;
    // Shows the dialog modally; true when the user created the table.
    virtual bool ShowModal() = 0;
};

class TCreateTableCommand {
public:
    using TDialogMaker = std::function<std::unique_ptr<ICreateTableDialog>()>;
    static TDialogMaker DialogMaker;

    TCreateTableCommand();
    ~TCreateTableCommand();
    TCreateTableCommand(const TCreateTableCommand&) = delete;
    TCreateTableCommand& operator=(const TCreateTableCommand&) = delete;

    THashedStringList FieldTypes;                     // column = type
    TTableCreateHelper* TableCreateHelper = nullptr;  // not owned
    TTableCreator* TableCreator = nullptr;            // not owned
    TDBDictionary* Dictionary = nullptr;              // not owned
    std::unique_ptr<ICreateTableDialog> CreateTableDlg;

    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }
    void SetTableCreateHelper(TTableCreateHelper* helper) { TableCreateHelper = helper; }
    void SetTableCreator(TTableCreator* creator);

    // The dialog pre-filled with the helper's table name (and schema when it has one) and column
    // types, or with default-typed columns for its bare names; true when the table was created.
    bool Execute();
    // The dialog pre-filled from a table description.
    bool ExecuteWithTableInfo(const TTableInfo& info);
    std::string GetTableName();
    // FieldTypes := the helper's names with the creator's default type; an empty name becomes
    // "Field_" + its 0-based position, a repeated one name_2, name_3, ...
    void FillDefaultFieldTypes();
};

}  // namespace quorlix
