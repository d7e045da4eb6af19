#pragma once
// That every row of an option model's key table counts: a compared row tells two models that differ
// there alone apart, and a row that is saved too brings the difference back from a save and a load;
// a row left out of either says why. The rows are walked as TKeyedModel walks them (the levels of
// the bases, the rows of the parts), so a row added to a table is checked with no word here. What
// cannot be changed from a row's form alone (a row of functions, a text of a form of its own, a
// value only a server gives) takes a change registered for that row; a row of functions without
// one, or a model or part of a class not registered, is a failure.
//
//   TModelRows rows;
//   rows.Model<TTableDestOptions>().Change<TDestTableOptions>("LoadType", [](auto& o) { ... });
//   CheckModelRows(rows, {"table destination", [] { return NewModel<TTableDestOptions>(); }}, file);
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"

namespace quorlix::test {

// A change of a model at one row.
struct TRowChange {
    std::string Row;    // the rows on the way: "TTableDestOptions.DestTableOptions.UpdateKey"
    bool Saved = true;  // every row on the way is saved: the change comes back from the file
    std::function<void(TDataConvertModel&)> Apply;
    // Made on both models first, when the row counts only in a state a fresh model is not in.
    std::function<void(TDataConvertModel&)> Both = nullptr;
};

class TModelRows {
    using TAccess = std::function<void*(TDataConvertModel&)>;

public:
    // The rows of M's table and of its bases' are walked for a model of class M.
    template <class M>
    TModelRows& Model() {
        Listers[typeid(M)] = [](const TModelRows& rows, TDataConvertModel& model, const std::string& prefix,
                                std::vector<TRowChange>& out) {
            rows.ListLevels<typename M::TKeyedLevel>(model, prefix, out);
        };
        return *this;
    }

    // The change of the row named row of the table of M (the class whose SessionKeys holds it),
    // in place of the one its form gives; both, when given, is made on both models first.
    template <class M>
    TModelRows& Change(const char* row, std::function<void(M&)> change,
                       std::function<void(M&)> both = nullptr) {
        TRegistered& r = Registered[{typeid(M), row}];
        r.Change = [change](void* model) { change(*static_cast<M*>(model)); };
        if (both) r.Both = [both](void* model) { both(*static_cast<M*>(model)); };
        return *this;
    }

    // The row named row of M is a row of functions over the table of the member's class T: the
    // changes are those of T's rows, made on the member.
    template <class M, class T>
    TModelRows& Table(const char* row, T M::*member) {
        Tables[{typeid(M), row}] = [member](const TModelRows& rows, void* self, const TAccess& access,
                                            const std::string& prefix, std::vector<TRowChange>& out) {
            M& owner = *static_cast<M*>(self);
            rows.ListRows<T>(
                T::SessionKeys(), owner.*member,
                [access, member](TDataConvertModel& m) -> void* {
                    return &(static_cast<M*>(access(m))->*member);
                },
                prefix, out);
        };
        return *this;
    }

    // The changes of the model's rows, its parts' included.
    std::vector<TRowChange> Changes(TDataConvertModel& model, const std::string& prefix = "") const {
        std::vector<TRowChange> out;
        const auto lister = Listers.find(typeid(model));
        if (lister == Listers.end()) {
            ADD_FAILURE() << prefix << model.ClassName()
                          << ": the rows of this class are not walked (no Model<>)";
            return out;
        }
        lister->second(*this, model, prefix + model.ClassName() + ".", out);
        return out;
    }

private:
    using TLister = std::function<void(const TModelRows&, TDataConvertModel&, const std::string&,
                                       std::vector<TRowChange>&)>;
    using TTableLister = std::function<void(const TModelRows&, void*, const TAccess&, const std::string&,
                                            std::vector<TRowChange>&)>;
    using TRowName = std::pair<std::type_index, std::string>;

    template <class L>
    void ListLevels(TDataConvertModel& model, const std::string& prefix, std::vector<TRowChange>& out) const {
        using TSelf = typename L::TKeyedSelf;
        using TBase = typename L::TKeyedBase;
        ListRows<TSelf>(
            TSelf::SessionKeys(), dynamic_cast<TSelf&>(model),
            [](TDataConvertModel& m) -> void* { return &dynamic_cast<TSelf&>(m); }, prefix, out);
        if constexpr (requires { typename TBase::TKeyedLevel; })
            ListLevels<typename TBase::TKeyedLevel>(model, prefix, out);
    }

    // self: the probe's object of the rows (its parts are walked); access: that object in a model
    // a change is made on.
    template <class M>
    void ListRows(std::span<const TSessionKey<M>> keys, M& self, const TAccess& access,
                  const std::string& prefix, std::vector<TRowChange>& out) const {
        for (const TSessionKey<M>& key : keys) {
            const std::string row = prefix + key.Name;
            if (key.Form == TSessionKeyForm::Step) continue;
            if (!key.Saved) {
                EXPECT_TRUE(key.NotSavedWhy && *key.NotSavedWhy)
                    << row << " is never written and says not why";
            }
            if (!key.Compared) {
                EXPECT_TRUE(key.NotComparedWhy && *key.NotComparedWhy)
                    << row << " is not compared and says not why";
                continue;
            }
            const TRowName name{typeid(M), key.Name};
            if (const auto change = Registered.find(name); change != Registered.end()) {
                const TRegistered& r = change->second;
                TRowChange c{row, key.Saved,
                             [access, apply = r.Change](TDataConvertModel& m) { apply(access(m)); }};
                if (r.Both) c.Both = [access, both = r.Both](TDataConvertModel& m) { both(access(m)); };
                out.push_back(std::move(c));
                continue;
            }
            if (const auto table = Tables.find(name); table != Tables.end()) {
                std::vector<TRowChange> inner;
                table->second(*this, &self, access, row + ".", inner);
                for (TRowChange& c : inner) {
                    c.Saved = key.Saved && c.Saved;
                    out.push_back(std::move(c));
                }
                continue;
            }
            switch (key.Form) {
                case TSessionKeyForm::Part: {
                    const auto part = key.PartOf;
                    for (TRowChange& c : Changes(part(self), row + ": ")) {
                        const auto through = [access,
                                              part](const std::function<void(TDataConvertModel&)>& f) {
                            return [access, part, f](TDataConvertModel& m) {
                                f(part(*static_cast<M*>(access(m))));
                            };
                        };
                        TRowChange outer{c.Row, key.Saved && c.Saved, through(c.Apply)};
                        if (c.Both) outer.Both = through(c.Both);
                        out.push_back(std::move(outer));
                    }
                    break;
                }
                case TSessionKeyForm::Custom:
                    ADD_FAILURE() << row << ": a row of functions needs a change registered for it";
                    break;
                default:
                    out.push_back({row, key.Saved, [access, key](TDataConvertModel& m) {
                                       Change(key, *static_cast<M*>(access(m)));
                                   }});
            }
        }
    }

    // A row's member made to hold another value.
    template <class M>
    static void Change(const TSessionKey<M>& key, M& o) {
        switch (key.Form) {
            case TSessionKeyForm::Text: {
                const std::string text = o.*key.Text + "~1";
                if (key.Set)
                    (o.*key.Set)(text);
                else
                    o.*key.Text = text;
                break;
            }
            case TSessionKeyForm::Flag: o.*key.Flag = !(o.*key.Flag); break;
            case TSessionKeyForm::Integer: ++(o.*key.Integer); break;
            case TSessionKeyForm::Count: ++(o.*key.Count); break;
            default: break;
        }
    }

    struct TRegistered {
        std::function<void(void*)> Change, Both;
    };
    std::map<std::type_index, TLister> Listers;
    std::map<TRowName, TRegistered> Registered;
    std::map<TRowName, TTableLister> Tables;
};

// What is checked: a fresh model of a place, and a model written and read back into a fresh one.
struct TRowsSubject {
    std::string Name;
    std::function<std::shared_ptr<TDataConvertModel>()> Make;
    // The changed model saved into file and loaded into a fresh one; empty: the model's own
    // SaveToFile and a fresh model's LoadFromFile, in section "Convert".
    std::function<std::shared_ptr<TDataConvertModel>(TDataConvertModel& changed, const std::string& file)>
        Reload;
};

inline void PrintTo(const TRowsSubject& subject, std::ostream* os) { *os << subject.Name; }

// Each row of the subject's model, changed on a fresh model: told apart from a fresh one both ways
// and, for a saved row, the same after a save and load. A fresh model comes back the same too.
inline void CheckModelRows(const TModelRows& rows, const TRowsSubject& subject, const std::string& file) {
    const auto reload = [&](TDataConvertModel& changed) {
        // A key an earlier save wrote and this one does not would be read back as this one's.
        std::filesystem::remove(file);
        if (subject.Reload) return subject.Reload(changed, file);
        changed.SaveToFile(file, "Convert");
        std::shared_ptr<TDataConvertModel> back = subject.Make();
        back->LoadFromFile(file, "Convert");
        return back;
    };
    SCOPED_TRACE(subject.Name);
    {
        const std::shared_ptr<TDataConvertModel> fresh = subject.Make();
        EXPECT_TRUE(reload(*fresh)->SameAs(*fresh)) << "a fresh model is not the same after a save and load";
    }
    const std::shared_ptr<TDataConvertModel> probe = subject.Make();
    const std::vector<TRowChange> changes = rows.Changes(*probe);
    for (const TRowChange& change : changes) {
        SCOPED_TRACE(change.Row);
        const std::shared_ptr<TDataConvertModel> fresh = subject.Make(), changed = subject.Make();
        if (change.Both) {
            change.Both(*fresh);
            change.Both(*changed);
        }
        change.Apply(*changed);
        EXPECT_FALSE(fresh->SameAs(*changed)) << "the change is not told apart";
        EXPECT_FALSE(changed->SameAs(*fresh)) << "the change is not told apart";
        if (!change.Saved) continue;
        EXPECT_TRUE(reload(*changed)->SameAs(*changed))
            << "the change does not come back from a save and load";
    }
}

}  // namespace quorlix::test
