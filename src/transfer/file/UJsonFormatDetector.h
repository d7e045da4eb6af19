#pragma once
// TJsonFormatDetector: tells the layout of a JSON file from 100 bytes at its head and at its tail
// (decoded, trimmed), the cached line count and a few lines; the layout reader factory applies the
// tests in a fixed order (TJsonObjectReader::CreateReader). Every test is cheap: at most 1 MiB for
// the one-line test and a bounded number of lines for the others.
//
// Strings are recognised wherever braces are counted, so a "}" inside a string value never looks
// like the end of an object. Blank lines count as nothing (a JSON-lines file may end with one).
#include <string>

namespace quorlix {

class TJsonFormatDetector {
public:
    // At most one line; head "{", tail "}"; within the first MiB some object at the top level is
    // directly followed by "," or "{".
    bool IsOneLineOneByOne(const std::string& fileName, const std::string& encodingName);
    // Up to 5 lines that are no comment and no wrapper opening line each start with "{" and end with
    // "}" or "},", and there are not exactly one of them.
    bool IsObjectPerLine(const std::string& fileName, const std::string& encodingName);
    // Pretty-printed objects one after another: the first line is "{", and after a line "}" or "},"
    // the next line that is not blank or a comment is "{" (within the first 10000 lines).
    bool IsMultiLineObjects(const std::string& fileName, const std::string& encodingName);
    bool IsArray(const std::string& fileName, const std::string& encodingName);
    // Not one line; head: an object whose first member holds an array; tail: "]" and "}".
    bool IsWrappedArray(const std::string& fileName, const std::string& encodingName);
    // Not one line; head "[", tail "]".
    bool IsPlainArray(const std::string& fileName, const std::string& encodingName);
    // IsArray, and after the line holding "[" (within 100 lines) up to 10 lines each start with "{"
    // and end with "}" or "},".
    bool IsArrayOfObjectLines(const std::string& fileName, const std::string& encodingName);
    bool IsOneLineArray(const std::string& fileName, const std::string& encodingName);
    bool IsOneLineWrappedArray(const std::string& fileName, const std::string& encodingName);
    bool IsOneLinePlainArray(const std::string& fileName, const std::string& encodingName);
};

// The one detector of the process.
extern TJsonFormatDetector& gJsonFormatDetector;

}  // namespace quorlix
