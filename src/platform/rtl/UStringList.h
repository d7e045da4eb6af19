#pragma once
// TStringList: an ordered list of texts with the name=value conventions the whole program relies on.
//
// - A line "name=value" has the name before the first NameValueSeparator ('=') and the value after it.
// - Names and IndexOf compare without letter case unless CaseSensitive is set (ASCII folding).
// - Order of insertion is kept; SetValue on an existing name replaces that line in place, on a new
//   name appends "name=value"; SetValue with an empty value deletes the line (the platform's rule).
// - Text joins every line followed by LineBreak (CR LF unless set, e.g. "_|_^_"); SetText splits at
//   CR LF, LF or CR when LineBreak is a plain line break, otherwise at LineBreak exactly.
// - Sorted keeps the list sorted on Add, SetText and the delimited setters (Duplicates decides
//   about equal texts: dupIgnore drops them, dupError raises); Sort sorts once.
// - CommaText and DelimitedText as the platform wrote and read them (quoting with QuoteChar).
//
// THashedStringList is the same list with hashed look-up of IndexOf and IndexOfName.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorlix {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList& other);
    TStringList& operator=(const TStringList& other);
    TStringList(TStringList&&) noexcept = default;
    TStringList& operator=(TStringList&&) noexcept = default;
    virtual ~TStringList() = default;

    // Settings (copied by Assign together with the lines).
    std::string LineBreak = "\r\n";
    char NameValueSeparator = '=';
    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    TDuplicates Duplicates = TDuplicates::dupIgnore;

    bool CaseSensitive() const { return CaseSens; }
    void SetCaseSensitive(bool v);
    bool Sorted() const { return IsSorted; }
    void SetSorted(bool v);

    size_t Count() const { return Items.size(); }
    bool Empty() const { return Items.empty(); }
    // Index errors raise Exception("List index out of bounds (i)").
    const std::string& operator[](size_t i) const { return Items[CheckIndex(i)]; }
    const std::string& Strings(size_t i) const { return Items[CheckIndex(i)]; }
    void SetString(size_t i, const std::string& s);
    // SetString from a view, into the line's own buffer.
    void AssignString(size_t i, std::string_view s);
    // Exchanges line i and s, buffers and all (no copy). A sorted list is not kept in order.
    void SwapString(size_t i, std::string& s);
    const std::vector<std::string>& Lines() const { return Items; }

    // Returns the index of the new line (or of the existing one when a sorted list ignores it).
    size_t Add(const std::string& s);
    void Insert(size_t index, const std::string& s);
    void Delete(size_t index);
    void Clear();
    void Exchange(size_t a, size_t b);
    void Move(size_t from, size_t to);
    void AddStrings(const TStringList& other);
    void AddStrings(const std::vector<std::string>& lines);
    // Lines and settings of other.
    void Assign(const TStringList& other);
    // Same lines in the same order (texts compared exactly).
    bool Equals(const TStringList& other) const;

    // -1 when absent. IndexOf compares whole lines, IndexOfName the names.
    virtual int IndexOf(std::string_view s) const;
    virtual int IndexOfName(std::string_view name) const;
    bool Contains(std::string_view s) const { return IndexOf(s) >= 0; }
    // Binary search of a sorted list; index is where s is or would be.
    bool Find(std::string_view s, size_t& index) const;
    void Sort();

    // name=value access.
    std::string Names(size_t i) const;
    std::string ValueFromIndex(size_t i) const;
    void SetValueFromIndex(size_t i, const std::string& value);
    std::string Values(std::string_view name) const;
    void SetValue(const std::string& name, const std::string& value);
    // Appends "name=value" without looking for an existing name.
    size_t AddPair(const std::string& name, const std::string& value);

    std::string Text() const;
    void SetText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);

    // UTF-8 files: a UTF-8 byte-order mark is skipped when loading (a UTF-16 file is known by its
    // byte-order mark and read as such); saving writes Text as it is.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    std::vector<std::string>::const_iterator begin() const { return Items.begin(); }
    std::vector<std::string>::const_iterator end() const { return Items.end(); }

protected:
    // Called after every change of the lines or of the case rule; Appended after a line was added
    // at the end (so a hashed list can update its index instead of rebuilding it).
    virtual void Changed() {}
    virtual void Appended(size_t index) { Changed(); }
    int Compare(std::string_view a, std::string_view b) const;
    bool SameName(std::string_view a, std::string_view b) const;
    size_t CheckIndex(size_t i) const;

    std::vector<std::string> Items;
    bool CaseSens = false;
    bool IsSorted = false;

private:
    // Sorts a list that is Sorted and applies Duplicates to the lines just loaded.
    void LoadedLines();
    std::string GetDelimited(char delimiter) const;
    void SetDelimited(std::string_view text, char delimiter, bool strict);
};

class THashedStringList : public TStringList {
public:
    THashedStringList() = default;
    THashedStringList(const THashedStringList& other) : TStringList(other) {}
    THashedStringList& operator=(const THashedStringList& other) {
        TStringList::operator=(other);
        Changed();
        return *this;
    }
    int IndexOf(std::string_view s) const override;
    int IndexOfName(std::string_view name) const override;

protected:
    void Changed() override;
    void Appended(size_t index) override;

private:
    void Rebuild() const;
    std::string Key(std::string_view s) const;
    mutable bool Valid = false;
    mutable std::unordered_map<std::string, size_t> LineIndex;
    mutable std::unordered_map<std::string, size_t> NameIndex;
};

}  // namespace quorlix
