#include "run/temporary_files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include "model/stop_signals.h"

namespace quorvane {

namespace {

// Each slot holds a heap copy of a path, or null. Enough for every file of
// several runs at once; a path that finds no free slot is still removed by
// its owner on every ordinary path, only not on a signal.
constexpr std::size_t kSlots = 256;
std::array<std::atomic<char*>, kSlots> slots{};
// Runs on several threads (a batch of genomes) register and forget files at
// once: forgetting compares the paths held, which another thread must not
// free meanwhile. The signal handler takes no lock; it only reads the slots.
std::mutex registryLock;

}  // namespace

void registerTemporaryFile(const std::string& path) {
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    const std::lock_guard guard(registryLock);
    for (std::atomic<char*>& slot : slots) {
        char* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy)) return;
    }
    std::free(copy);
}

void forgetTemporaryFile(const std::string& path) {
    const std::lock_guard guard(registryLock);
    for (std::atomic<char*>& slot : slots) {
        char* held = slot.load();
        if (held != nullptr && path == held && slot.compare_exchange_strong(held, nullptr)) {
            std::free(held);
            return;
        }
    }
}

void removeTemporaryFilesNow() noexcept {
    for (std::atomic<char*>& slot : slots) {
        if (const char* held = slot.load()) ::unlink(held);
    }
}

int createTemporaryFile(const std::string& prefix, const std::string& suffix, std::string& path,
                        std::string& error) {
    std::vector<char> name(prefix.begin(), prefix.end());
    for (const char c : std::string("XXXXXX") + suffix) name.push_back(c);
    name.push_back('\0');
    // A stop signal between creating the file and registering it would
    // leave the file behind: the signals wait until it is registered.
    const sigset_t stopping = stopSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stopping, &before);
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    const int failure = errno;
    if (fd >= 0) {
        path.assign(name.data());
        registerTemporaryFile(path);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) {
        error = std::strerror(failure);
        return -1;
    }
    return fd;
}

}  // namespace quorvane
