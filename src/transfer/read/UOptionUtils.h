#pragma once
// Small helpers of the option models: the real source behind reader filters, the separator a stored
// list uses, and names made safe for files.
#include <string>

namespace quorlix {

class TDataReader;

// The first reader that is no filter, descending through nested filters; reader itself when it is
// none (not owned; nullptr gives nullptr).
TDataReader* GetInnermostReader(TDataReader* reader);
// preferred when text holds it; else the first of ",#*;" that text holds; else preferred.
char ChooseFreeSeparator(char preferred, const std::string& text);
// name with every "\", "/" and ":" replaced by "_".
std::string MakeFileNameSafe(const std::string& name);

}  // namespace quorlix
