#pragma once
// A most-recently-used list of text lines kept in a file, newest first, limited either in total or
// per file extension of the lines.
//
// File format: plain text, one line per entry, newest first, each line ended by CR LF, no header;
// the file is loaded once by the constructor and written whole after every change. A missing file
// is an empty list; an unreadable or unwritable file raises EInOutError.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TMRUListFileStore {
public:
    // Loads the lines when the file exists. With limitTotal the list holds at most maxCount lines,
    // otherwise at most maxCount lines per file extension.
    TMRUListFileStore(const std::string& fileName, int maxCount, bool limitTotal);

    const std::string& FileName() const { return FileNameValue; }
    int MaxCount() const { return MaxCountValue; }
    bool LimitTotal() const { return LimitTotalValue; }
    const TStringList& Lines() const { return LinesValue; }

    // Removes a line equal to line ignoring letter case, puts line at the top, drops the oldest line
    // over the limit and saves the file.
    void Add(const std::string& line);
    // Line i, 0 = newest.
    const std::string& Get(size_t i) const { return LinesValue.Strings(i); }
    // Removes line i and saves the file.
    void Delete(size_t i);
    // True when a line equal to line ignoring letter case is stored.
    bool Contains(std::string_view line) const;
    size_t Count() const { return LinesValue.Count(); }

    // The extension of a line: from its last "." to its end, provided no "\", "/" or ":" follows
    // that "."; empty otherwise. Extensions compare with letter case.
    static std::string LineExtension(std::string_view line);

private:
    void Save() const;
    int IndexOfLine(std::string_view line) const;

    std::string FileNameValue;
    int MaxCountValue;
    bool LimitTotalValue;
    TStringList LinesValue;
};

}  // namespace quorlix
