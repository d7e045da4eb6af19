/*
 * Stateless helpers; each works on its argument alone and keeps nothing between calls.
 */
#include "transfer/read/UOptionUtils.h"

#include "transfer/read/UFilterDataReader.h"

namespace quorlix {

TDataReader* GetInnermostReader(TDataReader* reader) {
    while (auto* filter = dynamic_cast<TFilterDataReader*>(reader)) reader = filter->GetInnermostReader();
    return reader;
}

char ChooseFreeSeparator(char preferred, const std::string& text) {
    if (text.find(preferred) != std::string::npos) return preferred;
    // Example: preferred ';' with the text "a,b" gives ','.
    for (char c : {',', '#', '*', ';'})
        if (text.find(c) != std::string::npos) return c;
    return preferred;
}

std::string MakeFileNameSafe(const std::string& name) {
    std::string result = name;
    for (char& c : result)
        if (c == '\\' || c == '/' || c == ':') c = '_';
    return result;
}

}  // namespace quorlix
