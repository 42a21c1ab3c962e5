/* Threads of the geometry routines. The work of a call is split into as many
 * contiguous shares as threads, so that results never depend on how many
 * threads ran. The threads are started once and wait between calls: a call
 * then costs a wake-up per thread, not a thread start. */
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "geometry/geom_internal.h"

static std::atomic<int> gThreadCount{0};

void geo_SetThreadCount(int nbrThreads) { gThreadCount = nbrThreads > 0 ? nbrThreads : 0; }

int geo_ThreadCount(void)
{
    const int set = gThreadCount;
    if (set > 0)
        return set;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 1 ? 1 : cores > 64 ? 64 : (int)cores;
}

int geo_ThreadsFor(size_t work, size_t grain)
{
    const int set = gThreadCount;
    if (set > 0)
        return set;
    const size_t most = grain ? work / grain : work;
    const int all = geo_ThreadCount();
    return most < 1 ? 1 : most < (size_t)all ? (int)most : all;
}

namespace {

/* The waiting threads. One call at a time uses them; a call made while they
 * are busy (from another thread, or from within a share) starts threads of
 * its own. */
struct Pool {
    std::mutex inUse;
    std::mutex m;
    std::condition_variable wake, done;
    const std::function<void(int)>* job = nullptr;
    int helpers = 0;              /* threads 1 to helpers take part in the job */
    unsigned long generation = 0; /* one more for every job */
    int pending = 0;
    int started = 0;
    pid_t owner = getpid(); /* a forked child has none of the threads */
};

/* Never destroyed: the threads wait on it until the process ends. */
Pool* pool()
{
    static Pool* p = new Pool();
    return p;
}

void helper(Pool* p, int index)
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lk(p->m);
    for (;;) {
        p->wake.wait(lk, [&] { return p->generation != seen; });
        seen = p->generation;
        if (index > p->helpers)
            continue;
        const std::function<void(int)>* job = p->job;
        lk.unlock();
        (*job)(index);
        lk.lock();
        if (--p->pending == 0)
            p->done.notify_all();
    }
}

/* Threads started for this call alone. */
void runOwnThreads(int nbrThreads, const std::function<void(int)>& fn)
{
    std::vector<std::thread> own;
    int started = 1;
    try {
        own.reserve((size_t)nbrThreads - 1);
        for (; started < nbrThreads; started++)
            own.emplace_back(fn, started);
    } catch (...) {
        /* No thread to spare: the caller's thread takes the other shares. */
    }
    for (int t = started; t < nbrThreads; t++)
        fn(t);
    fn(0);
    for (std::thread& th : own)
        th.join();
}

} // namespace

void geo_Parallel(int nbrThreads, const std::function<void(int)>& fn)
{
    if (nbrThreads <= 1) {
        fn(0);
        return;
    }
    Pool* p = pool();
    if (p->owner != getpid() || !p->inUse.try_lock()) {
        runOwnThreads(nbrThreads, fn);
        return;
    }
    int helpers;
    {
        std::lock_guard<std::mutex> lk(p->m);
        try {
            for (; p->started < nbrThreads - 1; p->started++)
                std::thread(helper, p, p->started + 1).detach();
        } catch (...) {
            /* Fewer helpers: the caller's thread takes the other shares. */
        }
        helpers = p->started < nbrThreads - 1 ? p->started : nbrThreads - 1;
        p->job = &fn;
        p->helpers = helpers;
        p->pending = helpers;
        p->generation++;
    }
    p->wake.notify_all();
    for (int t = helpers + 1; t < nbrThreads; t++)
        fn(t);
    fn(0);
    {
        std::unique_lock<std::mutex> lk(p->m);
        p->done.wait(lk, [&] { return p->pending == 0; });
        p->job = nullptr;
    }
    p->inUse.unlock();
}
