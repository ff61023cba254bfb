#include "run/record_stream.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace quorvane {

namespace {

constexpr std::size_t kBatchLetters = 1u << 20;
constexpr std::size_t kBatchRecords = 8192;
constexpr std::size_t kBatches = 3;

// Batches travel from the reading thread to the caller through `full` and
// come back through `free`.
class BatchExchange {
public:
    RecordBatch* takeFree() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !free_.empty() || stopped_; });
        if (stopped_) return nullptr;
        RecordBatch* batch = free_.front();
        free_.pop_front();
        return batch;
    }
    void giveFree(RecordBatch* batch) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(batch);
        }
        freed_.notify_one();
    }
    void giveFull(RecordBatch* batch) {
        {
            std::lock_guard lock(mutex_);
            full_.push_back(batch);
        }
        filled_.notify_one();
    }
    // Null once the reader has finished and every batch has been taken.
    RecordBatch* takeFull() {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return !full_.empty() || done_; });
        if (full_.empty()) return nullptr;
        RecordBatch* batch = full_.front();
        full_.pop_front();
        return batch;
    }
    void finishReading() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        filled_.notify_one();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::condition_variable filled_;
    std::deque<RecordBatch*> free_;
    std::deque<RecordBatch*> full_;
    bool done_ = false;
    bool stopped_ = false;
};

}  // namespace

StreamOutcome streamRecords(SequenceInput& input, RunProgress::Stage stage, RunHost& host,
                            const std::function<bool(const RecordBatch&)>& consume) {
    std::array<RecordBatch, kBatches> batches;
    BatchExchange exchange;
    for (RecordBatch& batch : batches) exchange.giveFree(&batch);

    bool readFailed = false;
    std::exception_ptr readerFailure;
    std::thread reader([&] {
        try {
            std::string name;
            bool more = true;
            while (more) {
                RecordBatch* batch = exchange.takeFree();
                if (batch == nullptr) break;
                batch->letters.clear();
                // Room for a full batch at once, so that its letters are not
                // copied again and again as it grows (for every input of a
                // batch of genomes).
                batch->letters.reserve(kBatchLetters + kBatchLetters / 4);
                batch->ends.clear();
                batch->names.clear();
                batch->nameEnds.clear();
                batch->dropped.clear();
                while (batch->letters.size() < kBatchLetters && batch->ends.size() < kBatchRecords) {
                    const ReadStatus status = input.next(name, batch->letters);
                    if (status != ReadStatus::Record) {
                        readFailed = status == ReadStatus::Error;
                        more = false;
                        break;
                    }
                    batch->ends.push_back(batch->letters.size());
                    batch->names += name;
                    batch->nameEnds.push_back(batch->names.size());
                    batch->dropped.push_back(input.dropped());
                }
                batch->bytesRead = input.source().bytesConsumed();
                if (batch->ends.empty()) {
                    exchange.giveFree(batch);
                } else {
                    exchange.giveFull(batch);
                }
            }
        } catch (...) {
            readerFailure = std::current_exception();
        }
        exchange.finishReading();
    });

    RunProgress progress;
    progress.stage = stage;
    progress.bytesTotal = input.source().fileSize();
    bool stopped = false;
    std::exception_ptr consumerFailure;
    while (RecordBatch* batch = exchange.takeFull()) {
        if (!stopped) {
            try {
                if (!consume(*batch)) stopped = true;
            } catch (...) {
                consumerFailure = std::current_exception();
                stopped = true;
            }
            if (stopped) exchange.stop();
        }
        if (!stopped) {
            progress.bytesRead = batch->bytesRead;
            progress.recordsDone += batch->size();
            host.reportProgress(progress);
        }
        exchange.giveFree(batch);
    }
    reader.join();
    if (consumerFailure) std::rethrow_exception(consumerFailure);
    if (readerFailure) std::rethrow_exception(readerFailure);
    if (stopped) return StreamOutcome::Stopped;
    return readFailed ? StreamOutcome::ReadFailed : StreamOutcome::Complete;
}

}  // namespace quorvane
