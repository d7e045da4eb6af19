#pragma once
// TFolderScanner: the files of a folder whose names match a mask, optionally with its sub-folders.
//
// Files are listed in name order, folder by folder (sub-folders after the files of their parent;
// symbolic links to folders are not followed); macOS ".DS_Store" files are left out. When every
// file found has a whole number as its name (without extension), the list is sorted by that number
// instead (9.txt, 10.txt, 100.txt).
#include <cstddef>
#include <memory>
#include <string>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TFolderScanner {
public:
    std::string Folder;
    // A file-name mask ("*.csv"); a file is taken when its extension equals the mask's extension
    // exactly (letter case counts), or for every extension when the mask's is ".*".
    std::string Mask;
    bool Recursive = false;
    // FirstFile is the first file found even when it is empty.
    bool AllowEmptyFirstFile = false;

    // Fills Files, FileCount, FirstFile and AllNumeric.
    void Scan();

    TStringList Files;  // full paths
    int FileCount = 0;
    std::string FirstFile;  // the first file found that is not empty
    bool AllNumeric = true;

private:
    void ScanFolder(const std::string& folder, const std::string& maskExt);
};

// A non-recursive scan: text is the paths found, each followed by CR LF.
void ListFolderFiles(const std::string& folder, const std::string& mask, std::string& text);
// The order of numeric names: < 0, 0 or > 0 as the whole number of item i's file name (without
// folder and extension) is smaller than, equal to or greater than that of item j.
int CompareNumericFileNames(const TStringList& list, size_t i, size_t j);

}  // namespace quorlix
