// The calls a process makes that change files in one folder, as the kernel
// sees them (through ptrace): what a save really does, not what it says it
// does. A traced process can also be killed just before any one of those
// calls, as a crash there would stop it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmark::calltrace {

struct Call {
    // "create" (an open that may make the file), "write", "fsync" (a file's
    // data), "sync folder" (a folder's entries), "close" (of a file written
    // to), "rename", "unlink", "ftruncate", "fallocate", "fchmod", "fchown",
    // "fsetxattr".
    std::string name;
    std::string path;      // the file or folder it is made on; rename: the old name
    std::string to;        // rename: the new name
    long long size = 0;    // write: the bytes asked for; ftruncate, fallocate: the length
    long long result = 0;  // as the kernel returned it (-errno on failure)
};

struct Trace {
    std::vector<Call> calls;  // those made, in order
    bool killed = false;      // stopped before call number `stop_before`
    int status = -1;          // the exit status when it ended by itself
};

// Runs `work` in a child process and records its calls on files under
// `folder` (an absolute path without links) and on the folder itself. When
// `stop_before` >= 0, the child is killed (SIGKILL) on its way into that
// call, which the kernel then never makes. `work` returns the child's exit
// status; it may exec another program, whose calls are recorded too.
Trace Run(const std::function<int()>& work, const std::string& folder, int stop_before = -1);

// The names of `calls`, for comparing with a table.
std::vector<std::string> Names(const std::vector<Call>& calls);

}  // namespace velmark::calltrace
