/*
 * Runs a command looked up on PATH with the current environment and optionally captures its
 * standard output through a pipe. It then waits for the child and returns its exit code, or -1
 * when spawning, waiting or a normal exit fails.
 */
#include "platform/kernel/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

extern char** environ;

namespace velmark {
namespace {

// A pipe whose ends close with it.
struct Pipe {
    // -1 marks an end that is closed or never opened, so the destructor skips it.
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (const int end : ends) {
            if (end >= 0)
                ::close(end);
        }
    }
    void Close(int which) {
        ::close(ends[which]);
        ends[which] = -1;
    }
};

}  // namespace

int RunProgram(const std::vector<std::string>& command, std::string* output) {
    if (command.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    Pipe pipe;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        // The dup2 onto standard output gives the child a copy without O_CLOEXEC, while both
        // original ends close in the child at exec.
        if (::pipe2(pipe.ends, O_CLOEXEC) != 0) {
            ::posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        ::posix_spawn_file_actions_adddup2(&actions, pipe.ends[1], STDOUT_FILENO);
    }
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    if (output != nullptr) {
        // The parent drops its write end so that read sees end of file once the child closes its
        // output; otherwise the loop would never end.
        pipe.Close(1);
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pipe.ends[0], buffer, sizeof buffer);
            if (got > 0) {
                output->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                break;
            }
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal gives -1, the same result as a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunningProgramPath() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path);
    // A link that fills the whole buffer may have been cut, so it yields an empty string.
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof path)
        return "";
    return std::string(path, static_cast<std::size_t>(size));
}

}  // namespace velmark
