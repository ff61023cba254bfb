#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

struct RunProgress {
    enum class Stage { Reference, Query, Verbose };
    Stage stage = Stage::Reference;
    std::uint64_t bytesRead = 0;    // of the input being read (compressed bytes for gzip)
    std::uint64_t bytesTotal = 0;   // 0 when the size is not known (a pipe)
    std::uint64_t recordsDone = 0;  // query records scored or listed so far
};

// The services that a front end gives a run. Every call comes from the
// thread that called runAnalysis.
class RunHost {
public:
    virtual ~RunHost() = default;
    // Shows one failure; the run ends after it.
    virtual void reportError(const std::string& message) = 0;
    // A file that could not be opened: `message` is the text shown to the
    // user; `path` and `reason` say which file and why, for front ends that
    // show them. By default only the message is shown.
    virtual void reportFileError(const std::string& message, const std::string& /*path*/,
                                 const std::string& /*reason*/) {
        reportError(message);
    }
    // Shows the results of a complete run; returns when the user is done.
    virtual void showResults() = 0;
    // Shows the values of the run inputs again (after the run emptied the
    // four input texts).
    virtual void refreshInputs() = 0;
    // Called now and then while a run reads and scores; does nothing unless
    // the front end shows progress.
    virtual void reportProgress(const RunProgress& /*progress*/) {}
};

}  // namespace quorvane
