#pragma once

#include "acoustics/engine/JobListener.h"

namespace quanvel::acoustics
{

class EnginePool;

// Keeps the pool's job table in step with the jobs. The entry goes when the
// pool deletes the job (this listener is destroyed with it), not already when
// the job reports finished or cancelled: only then has the job left the pool's
// own list and released everything its function objects held, which is what a
// caller waiting for the job needs. That also covers a job that the pool drops
// before it ever ran, for which no hook is called.
class ThreadPoolListener : public JobListener
{
public:
    ThreadPoolListener(EnginePool* pool, JobHandle job);
    ~ThreadPoolListener() override;

private:
    EnginePool* pool;
    const JobHandle job;
};

} // namespace quanvel::acoustics
