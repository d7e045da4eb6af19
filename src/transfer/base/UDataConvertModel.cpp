/*
 * Implements the model entry points by handing them to the key walk that Keys() returns. The
 * file-level save and load open an ini file for that one call and pass it to SaveKeys or LoadKeys.
 * The invalid-cast helper raises a programming error naming both classes.
 */
#include "transfer/base/UDataConvertModel.h"

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"

namespace quorlix {

void TDataConvertModel::SaveToFile(const std::string& fileName, const std::string& section) const {
    TIniFile ini(fileName);
    SaveKeys(ini, section);
}

void TDataConvertModel::LoadFromFile(const std::string& fileName, const std::string& section) {
    // Load opens the expanded file name, while save uses the name as given.
    TIniFile ini(ExpandFileName(fileName));
    LoadKeys(ini, section);
}

// The walk's Same receives this model and the other one.
bool TDataConvertModel::SameAs(const TDataConvertModel& other) const { return Keys().Same(*this, other); }

std::string TDataConvertModel::GetDescription() { return "DataConvertModel class " + ClassName(); }

void RaiseInvalidCast(const TDataConvertModel& from, const char* to) {
    // Raised as EProgrammingError, since a wrong class here is a fault in the calling code.
    throw EProgrammingError("Invalid class typecast: " + from.ClassName() + " is no " + to);
}

}  // namespace quorlix
