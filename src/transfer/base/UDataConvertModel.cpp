#include "transfer/base/UDataConvertModel.h"

namespace quorlix {

std::string TDataConvertModel::GetDescription() { return "DataConvertModel class " + ClassName(); }

void RaiseInvalidCast(const TDataConvertModel& from, const char* to) {
    throw Exception("Invalid class typecast: " + from.ClassName() + " is no " + to);
}

}  // namespace quorlix
