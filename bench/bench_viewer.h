// Helpers of the benchmarks that run a mesh viewer in a window.
#pragma once

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace belune_bench {

// True when an X display is set (the benchmark runs under xvfb-run).
inline bool haveDisplay()
{
    const char* d = getenv("DISPLAY");
    return d && *d;
}

// The application object of the windows, made once.
inline void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "belune-bench";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

// Runs work with standard output sent nowhere (the console lines of the
// viewer would drown the benchmark's table); adds its time to seconds.
template <typename Work>
void quietly(double& seconds, Work work)
{
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
        dup2(null, 1);
    const auto t0 = std::chrono::steady_clock::now();
    work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    if (null >= 0)
        close(null);
}

} // namespace belune_bench
