/*
 * Finds the running test program through /proc and starts helper programs with fork and exec,
 * waiting for each one to end.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

fs::path CurrentExecutablePath() { return fs::read_symlink("/proc/self/exe"); }

int RunChild(const fs::path& program, const std::vector<std::string>& args,
             const fs::path& workingDir) {
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        std::string programText = program.string();
        argv.push_back(&programText[0]);
        // execv wants writable, null-terminated strings, so the pointers go to copies that stay
        // unchanged until the call.
        std::vector<std::string> copies(args);
        for (std::string& arg : copies)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        if (chdir(workingDir.c_str()) == 0)
            execv(programText.c_str(), argv.data());
        // _exit skips the exit handlers and the buffered output that the child inherited from the
        // test process.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
