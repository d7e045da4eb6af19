#pragma once
// The transfer application: owns the session object factory and the factories of both databases. Together
// with TQuorlixApp it wires the whole program, so it belongs to the top layer (it is the only code of the
// shell that names transfer classes).
#include <memory>

#include "app/UApp.h"

namespace quorlix {

class TQuorlixSessionObjectFactory;

class TConvertApp : public TDataApp {
public:
    ~TConvertApp() override;
    std::unique_ptr<TQuorlixSessionObjectFactory> SessionObjectFactory;

    virtual void CreateObjectFactories() = 0;
    virtual void FreeObjectFactories() = 0;
    virtual void CreateSessionManager() {}
    virtual void FreeSessionManager() {}
    virtual void CreateSessionObjectFactory() = 0;
    virtual bool UseIsoDateTimeText() { return false; }

protected:
    TConvertApp();
    // The wiring steps of construction; a derived constructor calls it once its own part exists.
    // A failure shows the exception report for its message and raises the abort exception.
    void Construct();
};

}  // namespace quorlix
