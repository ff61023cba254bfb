#pragma once

#include <functional>
#include <memory>
#include <string>

#include "run/run_host.h"

class QObject;

namespace quorvane {

// Runs `job` on a worker thread and returns once it has finished. Meanwhile
// the calling thread (the GUI thread) goes on handling events: windows
// repaint, and modal windows opened on behalf of the job work.
void runOnWorkerThread(const std::function<void()>& job);

// A RunHost for a run on a worker thread that hands every call to `target`
// on the thread of `context` (the GUI thread):
//  - reportError and reportFileError block the run until the GUI thread has
//    finished with them (a message box closed), as a run expects;
//  - reportProgress does not wait: the latest progress is handed over as
//    soon as the GUI thread gets to it, and earlier ones that it has not yet
//    shown are dropped.
// Make and destroy it on the GUI thread.
class GuiThreadRunHost final : public RunHost {
public:
    GuiThreadRunHost(RunHost& target, QObject& context);
    ~GuiThreadRunHost() override;
    GuiThreadRunHost(const GuiThreadRunHost&) = delete;
    GuiThreadRunHost& operator=(const GuiThreadRunHost&) = delete;

    void reportError(const std::string& message) override;
    void reportFileError(const std::string& message, const std::string& path, const std::string& reason) override;
    void reportProgress(const RunProgress& progress) override;

private:
    void callOnGuiThread(const std::function<void()>& call);

    struct ProgressMailbox;
    RunHost& target_;
    QObject& context_;
    std::shared_ptr<ProgressMailbox> mailbox_;
};

}  // namespace quorvane
