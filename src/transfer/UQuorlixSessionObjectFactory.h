#pragma once
// The product's session object factory: sessions, option models, executors and outputers by type
// name. (Filled in with the sessions.)

namespace quorlix {

class TQuorlixSessionObjectFactory {
public:
    virtual ~TQuorlixSessionObjectFactory() = default;
};

// Set at start-up by the application object; not owned here.
extern TQuorlixSessionObjectFactory* gSessionObjectFactory;

}  // namespace quorlix
