// The user name, password, save-password and Unicode controls of every target logon form: what a
// loaded option shows and what the controls save back, kind by kind.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "LogonTestEnv.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/logon/UAccessDBLogonOption.h"
#include "db/logon/UDB2DBLogonOption.h"
#include "db/logon/UDBFDBLogonOption.h"
#include "db/logon/UODBCDBLogonOption.h"
#include "db/logon/URedshiftDBLogonOption.h"
#include "db/logon/UServerDBLogonOption.h"

namespace quorlix::test {

namespace {

// The form's own load and save, as the connect flow and the recent logons call them.
struct TFormSteps : TDBLogonForm {
    static void Load(TDBLogonForm& form, TDBLogonOption& option) {
        (form.*&TFormSteps::LoadFromOption)(option);
    }
    static void Save(TDBLogonForm& form, TDBLogonOption& option) {
        (form.*&TFormSteps::SaveToOption)(option);
    }
};

// Each kind keeps the user name in its own option class.
template <class T>
std::string* UserOf(TDBLogonOption& option) {
    return &dynamic_cast<T&>(option).Username;
}
std::string* NoUser(TDBLogonOption&) { return nullptr; }

struct TCredentialsCase {
    const char* DBType;
    const char* UserEdit;  // nullptr: the kind logs on without a user name
    const char* PasswordEdit;
    std::string* (*User)(TDBLogonOption&);
    enum { Shown, Hidden, None } Unicode;  // Hidden: the box stays checked when the option has no text
};

constexpr TCredentialsCase kCases[] = {
    {"Access", "edtUsername", "edtPassword", &UserOf<TAccessDBLogonOption>, TCredentialsCase::Shown},
    {"ODBC", "edtUsername", "edtPassword", &UserOf<TODBCDBLogonOption>, TCredentialsCase::Shown},
    {"SQLite", nullptr, "edtPassword", &NoUser, TCredentialsCase::Shown},
    {"DBF", "edtUsername", "edtPassword", &UserOf<TDBFDBLogonOption>, TCredentialsCase::Shown},
    {"DB2", "edtUsername", "edtPassword", &UserOf<TDB2DBLogonOption>, TCredentialsCase::Shown},
    {"Redshift", "edtUsername", "edtPassword", &UserOf<TRedshiftDBLogonOption>, TCredentialsCase::Hidden},
    {"Oracle", "edtUsername", "edtPassword", &UserOf<TServerDBLogonOption>, TCredentialsCase::Shown},
    {"PostgreSQL", "edUsername", "edPassword", &UserOf<TServerDBLogonOption>, TCredentialsCase::Shown},
    {"MySQL", "edUsername", "edPassword", &UserOf<TServerDBLogonOption>, TCredentialsCase::Shown},
    {"InterBase", "edUsername", "edPassword", &UserOf<TServerDBLogonOption>, TCredentialsCase::Shown},
    {"SQL Server", "edUsername", "edPassword", &UserOf<TServerDBLogonOption>, TCredentialsCase::None},
};

void PrintTo(const TCredentialsCase& k, std::ostream* out) { *out << k.DBType; }

class LogonCredentials : public TLogonTest, public ::testing::WithParamInterface<TCredentialsCase> {};

}  // namespace

TEST_P(LogonCredentials, AreShownFromTheOptionAndSavedBack) {
    const TCredentialsCase& k = GetParam();
    TDBLogonForm& form = TargetForm(k.DBType);
    auto* password = Find<QLineEdit>(&form, k.PasswordEdit);
    auto* save = Find<QCheckBox>(&form, "chkSavePassword");
    QLineEdit* user = k.UserEdit ? Find<QLineEdit>(&form, k.UserEdit) : nullptr;
    QCheckBox* unicode =
        k.Unicode == TCredentialsCase::None ? nullptr : Find<QCheckBox>(&form, "chkUseUnicode");
    ASSERT_TRUE(password && save && (user || !k.UserEdit) &&
                (unicode || k.Unicode == TCredentialsCase::None));
    if (unicode) {
        EXPECT_EQ(unicode->isVisibleTo(&form), k.Unicode == TCredentialsCase::Shown);
    }

    auto loaded = TDBObjectFactory::CreateDBLogonOption(k.DBType);
    if (std::string* u = k.User(*loaded)) *u = "reader";
    loaded->Password = " pass word ";
    loaded->SavePassword = true;
    loaded->UseUnicode = "False";
    TFormSteps::Load(form, *loaded);
    if (user) {
        EXPECT_EQ(user->text().toStdString(), "reader");
    }
    EXPECT_EQ(password->text().toStdString(), " pass word ");
    EXPECT_TRUE(save->isChecked());
    if (unicode) {
        EXPECT_FALSE(unicode->isChecked());
    }

    // A logon without a Unicode text: a box the user sees shows it unset; a hidden one stays checked.
    loaded->UseUnicode = "True";
    TFormSteps::Load(form, *loaded);
    loaded->UseUnicode.clear();
    TFormSteps::Load(form, *loaded);
    if (unicode) {
        EXPECT_EQ(unicode->isChecked(), k.Unicode == TCredentialsCase::Hidden);
    }

    if (user) user->setText("  writer  ");
    password->setText("  secret  ");
    save->setChecked(false);
    if (unicode) unicode->setChecked(true);
    auto saved = TDBObjectFactory::CreateDBLogonOption(k.DBType);
    saved->SavePassword = true;
    saved->UseUnicode = "kept";
    TFormSteps::Save(form, *saved);
    if (std::string* u = k.User(*saved)) {
        EXPECT_EQ(*u, "writer");  // trimmed
    }
    EXPECT_EQ(saved->Password, "  secret  ");  // as typed
    EXPECT_FALSE(saved->SavePassword);
    EXPECT_EQ(saved->UseUnicode, unicode ? "True" : "kept");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogonCredentials, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.DBType;
    std::erase(name, ' ');
    return name;
});

}  // namespace quorlix::test
