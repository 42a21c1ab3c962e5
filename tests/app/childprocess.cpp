#include "childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& stopAfter, int timeoutMs)
{
    return runChild(
        program, args, dir, stopAfter, [](int pid) { kill(pid, SIGTERM); }, timeoutMs);
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& after,
                     const std::function<void(int pid)>& act, int timeoutMs,
                     long long fileSizeLimit)
{
    ChildResult r;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return r;
    const pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]), close(outPipe[1]), close(errPipe[0]), close(errPipe[1]);
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        // An ignored signal stays ignored across exec: the program must be
        // seen with the disposition it would have from a shell.
        signal(SIGXFSZ, SIG_DFL);
        if (fileSizeLimit >= 0) {
            rlimit limit{};
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
            limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(126);
        }
        // No driver threads: the leak checker stops a single-threaded process.
        setenv("LP_NUM_THREADS", "0", 1);
        // The program destroys its application object at the end, which closes
        // the display and unloads the GL driver; blocks the driver keeps would
        // then look leaked and could not be told apart from the program's own.
        // Loaded first, the driver stays loaded to the end.
        const std::string driver = BELUNE_GL_DRIVER;
        if (!driver.empty()) {
            setenv("LD_PRELOAD", driver.c_str(), 1);
            const char* asan = getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    const auto start = std::chrono::steady_clock::now();
    bool outOpen = true, errOpen = true, acted = false;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        const int left =
            timeoutMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 2, left) < 0)
            break;
        char buf[4096];
        for (int i = 0; i < 2; i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            bool& open = i ? errOpen : outOpen;
            if (n <= 0) {
                open = false;
                continue;
            }
            (i ? r.err : r.out).append(buf, static_cast<size_t>(n));
        }
        if (!acted && !after.empty() && r.out.find(after) != std::string::npos) {
            if (act)
                act(pid);
            acted = true;
            r.stopped = true;
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    return r;
}
