#include "transfer/base/UDataConvertModel.h"

#include "platform/rtl/UProgrammingError.h"

namespace quorlix {

std::string TDataConvertModel::GetDescription() { return "DataConvertModel class " + ClassName(); }

void RaiseInvalidCast(const TDataConvertModel& from, const char* to) {
    throw EProgrammingError("Invalid class typecast: " + from.ClassName() + " is no " + to);
}

}  // namespace quorlix
