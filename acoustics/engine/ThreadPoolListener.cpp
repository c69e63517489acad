/*
 * Removes the job's entry from the pool's table when the listener is destroyed; a null pool skips
 * this.
 */
#include "acoustics/engine/ThreadPoolListener.h"

#include "acoustics/engine/EnginePool.h"

namespace quanvel::acoustics
{

ThreadPoolListener::ThreadPoolListener(EnginePool* enginePool, JobHandle handle) : pool(enginePool), job(handle) {}

ThreadPoolListener::~ThreadPoolListener()
{
    if (pool)
        pool->removeJobEntry(job);
}

} // namespace quanvel::acoustics
