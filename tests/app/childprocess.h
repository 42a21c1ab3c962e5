// Runs the belune program as a child process and collects what it prints.
#ifndef BELUNE_TESTS_APP_CHILDPROCESS_H
#define BELUNE_TESTS_APP_CHILDPROCESS_H

#include <functional>
#include <string>
#include <vector>

struct ChildResult {
    std::string out;      // standard output
    std::string err;      // standard error
    int exitCode = -1;    // exit code, -1 when the child was stopped or timed out
    bool stopped = false; // stopped by the caller once stopAfter appeared
};

// Runs program with args in folder dir. When stopAfter is not empty the
// child is stopped (SIGTERM) as soon as its standard output contains that
// text: the interactive modes wait for the user, the test does not. A child
// still running after timeoutMs is killed.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& stopAfter = "",
                     int timeoutMs = 60000);

// The same, but once the child's standard output contains `after`, calls
// act(pid) once (when act is not empty) instead of stopping the child
// (stopped is then set too): the test acts on the running program, which is
// expected to end by itself. A fileSizeLimit of 0 or more runs the child
// under that file-size limit in bytes (RLIMIT_FSIZE). Whatever the test
// process does with signals, the child starts with SIGXFSZ at its default
// disposition, which ends a process that writes past the limit unless it
// ignores the signal itself.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::string& dir, const std::string& after,
                     const std::function<void(int pid)>& act, int timeoutMs = 60000,
                     long long fileSizeLimit = -1);

#endif
