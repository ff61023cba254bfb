#include "run/record_stream.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "model/stop_signals.h"

namespace quorvane {

namespace {

// Letters of all batches in flight together, and the most of one batch.
constexpr std::size_t kLettersInFlight = 16u << 20;
constexpr std::size_t kBatchLetters = 1u << 20;
constexpr std::size_t kSmallestBatchLetters = 64u << 10;
constexpr std::size_t kBatchRecords = 8192;

// The batches of one stream and where each stands. A batch goes from Free to
// Filling and Read (by the reading thread, numbered in file order), to
// Working and Done (by a worker; straight to Done without a work stage), and
// back to Free once the caller has consumed it, in file order.
class BatchExchange {
public:
    enum class State { Free, Filling, Read, Working, Done };

    BatchExchange(std::size_t slots, bool withWork)
        : batches_(slots), states_(slots, State::Free), numbers_(slots, 0), withWork_(withWork) {
        for (std::size_t i = 0; i < slots; ++i) batches_[i].slot = i;
    }

    // A free batch for the reader; null once the stream has been stopped.
    RecordBatch* takeFree() {
        std::unique_lock lock(mutex_);
        std::size_t slot = 0;
        freed_.wait(lock, [&] { return stopped_ || find(State::Free, slot); });
        if (stopped_) return nullptr;
        states_[slot] = State::Filling;
        return &batches_[slot];
    }
    void giveRead(RecordBatch& batch) {
        {
            std::lock_guard lock(mutex_);
            states_[batch.slot] = withWork_ ? State::Read : State::Done;
            numbers_[batch.slot] = read_++;
        }
        (withWork_ ? readReady_ : done_).notify_one();
    }
    void giveBack(RecordBatch& batch) {
        {
            std::lock_guard lock(mutex_);
            states_[batch.slot] = State::Free;
        }
        freed_.notify_one();
    }
    // The earliest batch waiting for work; null once reading has ended and
    // none is left, or the stream has been stopped.
    RecordBatch* takeRead() {
        std::unique_lock lock(mutex_);
        std::size_t slot = 0;
        readReady_.wait(lock, [&] { return stopped_ || earliest(State::Read, slot) || readingDone_; });
        if (stopped_ || !earliest(State::Read, slot)) return nullptr;
        states_[slot] = State::Working;
        return &batches_[slot];
    }
    void giveDone(RecordBatch& batch) {
        {
            std::lock_guard lock(mutex_);
            states_[batch.slot] = State::Done;
        }
        done_.notify_one();
    }
    // The next batch in file order once its work is done; null when reading
    // has ended and every batch read has been taken.
    RecordBatch* takeNext() {
        std::unique_lock lock(mutex_);
        std::size_t slot = 0;
        done_.wait(lock, [&] {
            return stopped_ || numbered(taken_, State::Done, slot) || (readingDone_ && taken_ == read_);
        });
        if (stopped_ || !numbered(taken_, State::Done, slot)) return nullptr;
        ++taken_;
        return &batches_[slot];
    }
    void finishReading() {
        {
            std::lock_guard lock(mutex_);
            readingDone_ = true;
        }
        notifyAll();
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        notifyAll();
    }
    // Work that failed stops the stream at once.
    void failWork(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!workFailure_) workFailure_ = std::move(failure);
            stopped_ = true;
        }
        notifyAll();
    }
    [[nodiscard]] std::exception_ptr workFailure() {
        std::lock_guard lock(mutex_);
        return workFailure_;
    }

private:
    void notifyAll() {
        freed_.notify_all();
        readReady_.notify_all();
        done_.notify_all();
    }
    bool find(State state, std::size_t& slot) const {
        for (std::size_t i = 0; i < states_.size(); ++i) {
            if (states_[i] == state) {
                slot = i;
                return true;
            }
        }
        return false;
    }
    bool earliest(State state, std::size_t& slot) const {
        bool found = false;
        for (std::size_t i = 0; i < states_.size(); ++i) {
            if (states_[i] == state && (!found || numbers_[i] < numbers_[slot])) {
                slot = i;
                found = true;
            }
        }
        return found;
    }
    bool numbered(std::uint64_t number, State state, std::size_t& slot) const {
        for (std::size_t i = 0; i < states_.size(); ++i) {
            if (states_[i] == state && numbers_[i] == number) {
                slot = i;
                return true;
            }
        }
        return false;
    }

    std::mutex mutex_;
    // Each side waits on its own condition, so that a change wakes only a
    // thread that can act on it: the reader for a free batch, a worker for
    // one read, the caller for one done.
    std::condition_variable freed_;
    std::condition_variable readReady_;
    std::condition_variable done_;
    std::vector<RecordBatch> batches_;
    std::vector<State> states_;
    std::vector<std::uint64_t> numbers_;  // file order of each batch read
    std::uint64_t read_ = 0;              // batches read so far
    std::uint64_t taken_ = 0;             // batches taken by the caller so far
    bool withWork_;
    bool readingDone_ = false;
    bool stopped_ = false;
    std::exception_ptr workFailure_;
};

StreamOutcome runStream(SequenceInput& input, RunProgress::Stage stage, RunHost& host, std::size_t workers,
                        const std::function<void(const RecordBatch&)>* work,
                        const std::function<bool(const RecordBatch&)>& consume, RecordParts parts) {
    const std::size_t slots = streamSlotCount(workers);
    const std::size_t batchLetters = std::clamp(kLettersInFlight / slots, kSmallestBatchLetters, kBatchLetters);
    BatchExchange exchange(slots, work != nullptr);

    bool readFailed = false;
    std::exception_ptr readerFailure;
    std::thread reader([&] {
        leaveStopSignalsToOtherThreads();
        try {
            std::string name;
            std::uint64_t records = 0;
            bool continuing = false;  // the last batch ended inside a record
            std::string carry;        // its letters after the last whole codon
            bool more = true;
            while (more) {
                RecordBatch* batch = exchange.takeFree();
                if (batch == nullptr) break;
                // Room for a full batch at once, so that its letters are not
                // copied again and again as it grows (for every input of a
                // batch of genomes).
                batch->letters.reserve(batchLetters + batchLetters / 4);
                batch->letters.assign(carry);
                batch->ends.clear();
                batch->names.clear();
                batch->nameEnds.clear();
                batch->dropped.clear();
                batch->firstRecord = records;
                batch->firstContinues = continuing;
                batch->lastContinues = false;
                while (batch->letters.size() < batchLetters && batch->ends.size() < kBatchRecords) {
                    const std::size_t recordBegin = continuing ? 0 : batch->letters.size();
                    const ReadStatus status = input.next(
                        name, batch->letters,
                        parts == RecordParts::Allowed ? batchLetters - batch->letters.size() : kWholeRecords);
                    if (status != ReadStatus::Record && status != ReadStatus::Part) {
                        readFailed = status == ReadStatus::Error;
                        more = false;
                        break;
                    }
                    continuing = status == ReadStatus::Part;
                    carry.clear();
                    if (continuing) {
                        // The part ends at a whole codon; the rest opens the next.
                        const std::size_t cut = (batch->letters.size() - recordBegin) % 3;
                        carry.assign(batch->letters, batch->letters.size() - cut, cut);
                        batch->letters.resize(batch->letters.size() - cut);
                    }
                    batch->ends.push_back(batch->letters.size());
                    batch->names += name;
                    batch->nameEnds.push_back(batch->names.size());
                    batch->dropped.push_back(input.dropped());
                    if (continuing) {
                        batch->lastContinues = true;
                        break;
                    }
                }
                records += batch->recordsEnded();
                batch->bytesRead = input.source().bytesConsumed();
                if (batch->ends.empty()) {
                    exchange.giveBack(*batch);
                } else {
                    exchange.giveRead(*batch);
                }
            }
        } catch (...) {
            readerFailure = std::current_exception();
        }
        exchange.finishReading();
    });

    std::vector<std::thread> workerThreads;
    // Every thread started is joined, also when a later one cannot start
    // (no memory for its stack).
    const auto joinAll = [&] {
        exchange.stop();
        reader.join();
        for (std::thread& thread : workerThreads) thread.join();
    };
    if (work != nullptr) {
        try {
            workerThreads.reserve(workers);
            for (std::size_t i = 0; i < workers; ++i) {
                workerThreads.emplace_back([&] {
                    leaveStopSignalsToOtherThreads();
                    try {
                        while (RecordBatch* batch = exchange.takeRead()) {
                            (*work)(*batch);
                            exchange.giveDone(*batch);
                        }
                    } catch (...) {
                        exchange.failWork(std::current_exception());
                    }
                });
            }
        } catch (...) {
            joinAll();
            throw;
        }
    }

    RunProgress progress;
    progress.stage = stage;
    progress.bytesTotal = input.source().fileSize();
    bool stopped = false;
    std::exception_ptr consumerFailure;
    while (RecordBatch* batch = exchange.takeNext()) {
        try {
            if (!consume(*batch)) stopped = true;
        } catch (...) {
            consumerFailure = std::current_exception();
            stopped = true;
        }
        if (stopped) {
            exchange.stop();
            break;
        }
        progress.bytesRead = batch->bytesRead;
        progress.recordsDone += batch->recordsEnded();
        host.reportProgress(progress);
        exchange.giveBack(*batch);
    }
    joinAll();
    if (consumerFailure) std::rethrow_exception(consumerFailure);
    if (std::exception_ptr failure = exchange.workFailure()) std::rethrow_exception(failure);
    if (readerFailure) std::rethrow_exception(readerFailure);
    if (stopped) return StreamOutcome::Stopped;
    return readFailed ? StreamOutcome::ReadFailed : StreamOutcome::Complete;
}

}  // namespace

std::size_t streamSlotCount(std::size_t workers) { return 2 * std::max<std::size_t>(workers, 1) + 4; }

StreamOutcome streamRecords(SequenceInput& input, RunProgress::Stage stage, RunHost& host,
                            const std::function<bool(const RecordBatch&)>& consume, RecordParts parts) {
    return runStream(input, stage, host, 1, nullptr, consume, parts);
}

StreamOutcome streamRecords(SequenceInput& input, RunProgress::Stage stage, RunHost& host, std::size_t workers,
                            const std::function<void(const RecordBatch&)>& work,
                            const std::function<bool(const RecordBatch&)>& consume) {
    return runStream(input, stage, host, std::max<std::size_t>(workers, 1), &work, consume, RecordParts::Allowed);
}

}  // namespace quorvane
