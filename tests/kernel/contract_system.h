// What the contract table of the safe write needs from each system to set
// its cases up: made with that system's own calls (POSIX here, the W calls
// on Windows), so that the table itself is one for both.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/kernel/temp_folder.h"

namespace velmark::contract {

using test::Join;
using Folder = test::TempFolder;

void Put(const std::string& path, const std::string& bytes);
// The file's bytes, or nothing when it can't be read.
std::optional<std::string> Get(const std::string& path);
// The names in the folder, sorted.
std::vector<std::string> Entries(const std::string& folder);

// Read-only as the system marks it (POSIX: no write bit; Windows: the
// attribute), and back.
void MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

// A pipe that takes what is written to it for as long as the test runs
// (a FIFO in `folder`, or a named pipe); the name to write to.
class Pipe {
  public:
    explicit Pipe(const Folder& folder);
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    const std::string& name() const { return name_; }
    bool IsStillAPipe() const;

  private:
    std::string name_;
    void* reader_;
};

// Another opening of `path` that shares reading only, as a program holding
// the file would; closed at the end of its scope.
class Holder {
  public:
    explicit Holder(const std::string& path);
    ~Holder();
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool ok() const;

  private:
    void* handle_;
};

// False where the system does not let this process make one.
bool MakeHardLink(const std::string& existing, const std::string& link);
bool MakeSymbolicLink(const std::string& target, const std::string& link);
bool IsSymbolicLink(const std::string& path);

// Where the routines differ (see safe_write.h): POSIX writes the file that
// several names share and the file a link leads to; Windows gives the saved
// name a new file of its own, in the link's place too.
extern const bool kAllNamesGetTheSave;
extern const bool kLinksStayLinks;

}  // namespace velmark::contract
