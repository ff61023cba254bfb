#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvane {

// A complete result file under its temporary name, waiting to be put in
// place under its final name.
struct StagedFile {
    std::string temporary;
    std::string path;
};

// The result files of a run (or of a whole batch of genomes) put in place as
// one set: every file renamed over its final name, or, when one rename
// fails, every rename before it undone, so that the earlier set is back. A
// stop waits until the renames (or their undoing) are done. Files never put
// in place are removed when the set goes. Holds paths only.
class ResultSet {
public:
    ResultSet() = default;
    ~ResultSet();
    ResultSet(ResultSet&& other) noexcept;
    ResultSet& operator=(ResultSet&& other) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // A complete file (registered as a temporary file) that the set now owns.
    void add(StagedFile file);
    // A result name of the set that this run does not write after all: an
    // earlier file there is removed along with the renames, so that no file
    // of an earlier run stands beside the new set.
    void removeEarlier(std::string path);
    // Takes over every file of `other`, after this set's own.
    void append(ResultSet&& other);

    [[nodiscard]] bool empty() const { return entries_.empty(); }

    // Puts the set in place. `betweenRenames`, when set, is called between
    // two renames (for tests that stop a run there). On failure, returns
    // false with the path that failed and why; the earlier files are back.
    [[nodiscard]] bool publish(std::string& failedPath, std::string& error,
                               const std::function<void()>& betweenRenames = {});
    // The final names of the set's files (not of removeEarlier), in the
    // order they were added.
    [[nodiscard]] std::vector<std::string> paths() const;
    // The final names of the files put in place, in the order they were added.
    [[nodiscard]] std::vector<std::string> placed() const;
    // The earlier files removed by `publish` (see removeEarlier).
    [[nodiscard]] const std::vector<std::string>& removed() const { return removed_; }
    // Removes every file not put in place.
    void discard() noexcept;

private:
    struct Entry {
        std::string temporary;  // the new file; after an exchange, the earlier one; "" when gone
        std::string path;
        bool removal = false;   // removeEarlier: nothing new to put there
        bool placed = false;
        bool exchanged = false;  // the earlier file waits at `temporary`
    };
    bool place(Entry& entry, std::string& error);
    void undo(Entry& entry) noexcept;

    std::vector<Entry> entries_;
    std::vector<std::string> removed_;
};

}  // namespace quorvane
