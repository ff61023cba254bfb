#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane {

// One output name in one folder, as a run or a batch locks it: the result
// files "FOLDER" + "NAME" + suffix. The lock file is "FOLDER.NAME.lock".
struct OutputName {
    std::string folder;  // "" for the current folder, else ending with "/"
    std::string name;

    [[nodiscard]] std::string lockPath() const { return folder + "." + name + ".lock"; }
    // The folder as messages show it: "." for the current one, no final "/".
    [[nodiscard]] std::string folderLabel() const;
};

// The advisory locks (flock) a run holds on the names it writes, so that two
// runs never write the same result set at once. A lock file exists only while
// it is held: the holder removes it before letting go (and registers it as a
// temporary file, so that a stop removes it too); a run that finds the file
// gone or replaced once it holds the lock takes the new one instead.
class OutputLocks {
public:
    OutputLocks() = default;
    ~OutputLocks();
    OutputLocks(const OutputLocks&) = delete;
    OutputLocks& operator=(const OutputLocks&) = delete;

    enum class Outcome { Held, Busy, Failed };
    // Locks every name, in an order that two sets of names share, so that
    // two runs cannot each hold a lock the other waits for. A name locked by
    // another run: with `wait`, `onWaiting` is told of it and the lock waited
    // for; without, Busy with `message` naming it. Failed: a lock file that
    // cannot be made or is not a plain file. The same name given twice (or
    // two that resolve to one lock file) is locked once.
    [[nodiscard]] Outcome acquire(std::vector<OutputName> names, bool wait,
                                  const std::function<void(const std::string& message)>& onWaiting,
                                  std::string& message);
    // Lets every lock go (also done by the destructor).
    void release();

private:
    struct Held {
        std::string path;
        int fd;
    };
    std::vector<Held> held_;
};

}  // namespace quorvane
