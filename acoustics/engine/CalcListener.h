#pragma once

#include <cstdint>

namespace quanvel::acoustics
{

// Told by the engine's result store about its calculations. Called on engine
// threads while the store holds its lock: implementations return quickly and
// never wait for another thread that needs the engine.
class CalcListener
{
public:
    virtual void calculationStarted() = 0;
    virtual void calculationFinished(bool cancelled) = 0;
    // The result of field-point set id is ready: fetch it from the engine.
    virtual void resultReady(std::uint64_t id) = 0;
    virtual ~CalcListener() = default;
};

} // namespace quanvel::acoustics
