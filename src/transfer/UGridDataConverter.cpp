/*
 * Gives the converter base its own status object and sets the stop flag on destruction;
 * TGridDataConverter::Execute raises an Exception whenever it is called.
 */
#include "transfer/UGridDataConverter.h"

#include "platform/rtl/USysUtils.h"

namespace quorlix {

TIterativeConverter::TIterativeConverter() : OwnedStatus(std::make_unique<TConvertStatus>()) {}

TIterativeConverter::~TIterativeConverter() { Stopped = true; }

bool TGridDataConverter::Execute() {
    throw Exception("TGridDataConverter.Execute: the row loop is not part of this build yet");
}

}  // namespace quorlix
