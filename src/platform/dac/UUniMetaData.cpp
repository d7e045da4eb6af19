/*
 * TUniMetaData asks the provider for one kind of metadata. The kind's spelling is normalised, and
 * the restrictions are passed on with names trimmed and uppercased and values unquoted.
 * UnquoteMetaName removes one level of quoting.
 */
#include "platform/dac/UUniMetaData.h"

#include "platform/dac/UDBError.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

std::string UnquoteMetaName(const std::string& name) {
    std::string t = Trim(name);
    if (t.size() >= 2) {
        char a = t.front(), b = t.back();
        // Doubled quote characters inside collapse to one, so "a""b" becomes a"b. Bracketed names
        // only lose their brackets, and a text shorter than two characters comes back trimmed.
        if ((a == '"' && b == '"') || (a == '`' && b == '`')) {
            std::string inner = t.substr(1, t.size() - 2);
            return ReplaceAll(inner, std::string(2, a), std::string(1, a));
        }
        if (a == '[' && b == ']') return t.substr(1, t.size() - 2);
    }
    return t;
}

std::unique_ptr<IProviderCursor> TUniMetaData::OpenCursor() {
    static const char* const kKinds[] = {"Tables",         "Columns",   "Indexes",   "IndexColumns",
                                         "SpecialColumns", "DataTypes", "ServerInfo"};
    std::string kind;
    // Matching ignores letter case, and the provider receives the listed spelling: "tables" is
    // passed on as "Tables".
    for (const char* k : kKinds)
        if (SameText(MetaDataKind, k)) kind = k;
    if (kind.empty()) throw EDatabaseError("Metadata kind \"" + MetaDataKind + "\" is not supported");
    TStringList r;
    for (size_t i = 0; i < Restrictions.Count(); ++i) {
        std::string value = UnquoteMetaName(Restrictions.ValueFromIndex(i));
        // A restriction whose value is empty after unquoting is left out.
        if (!value.empty()) r.SetValue(UpperCase(Trim(Restrictions.Names(i))), value);
    }
    return Connection()->ProviderConnection().OpenMetaData(kind, r);
}

}  // namespace quorlix
