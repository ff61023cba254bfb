#include "run/output_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run/temporary_files.h"

namespace quorvane {

std::string OutputName::folderLabel() const {
    if (folder.empty() || folder == "./") return ".";
    if (folder == "/") return folder;
    return folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

OutputLocks::~OutputLocks() { release(); }

void OutputLocks::release() {
    // Removed while still held: a run waiting on this file finds it gone
    // once it gets the lock, and makes a new one.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        ::unlink(it->path.c_str());
        forgetTemporaryFile(it->path);
        ::close(it->fd);
    }
    held_.clear();
}

OutputLocks::Outcome OutputLocks::acquire(std::vector<OutputName> names, bool wait,
                                          const std::function<void(const std::string&)>& onWaiting,
                                          std::string& message) {
    std::sort(names.begin(), names.end(), [](const OutputName& a, const OutputName& b) {
        return a.lockPath() < b.lockPath();
    });
    for (const OutputName& output : names) {
        const std::string path = output.lockPath();
        bool toldWaiting = false;
        for (;;) {
            // Read-only is enough for flock, and lets runs of other users
            // share the file; a link or a device planted there is refused.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
            if (fd < 0) {
                const int error = errno;
                // A folder that is missing or that this run cannot write to
                // takes no result file of it either: the run fails on its
                // first file, and says so as for any result file.
                if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS) break;
                message = "cannot make the lock file " + path + ": " + std::strerror(error);
                return Outcome::Failed;
            }
            struct stat opened {};
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                ::close(fd);
                message = "cannot use the lock file " + path + ": it is not a plain file";
                return Outcome::Failed;
            }
            const bool same = std::any_of(held_.begin(), held_.end(), [&](const Held& held) {
                struct stat info {};
                return ::fstat(held.fd, &info) == 0 && info.st_dev == opened.st_dev && info.st_ino == opened.st_ino;
            });
            if (same) {  // already ours under another spelling of the folder
                ::close(fd);
                break;
            }
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                if (error != EWOULDBLOCK) {
                    ::close(fd);
                    message = "cannot lock " + path + ": " + std::strerror(error);
                    return Outcome::Failed;
                }
                if (!wait) {
                    ::close(fd);
                    message = "another run is writing " + output.name + " in " + output.folderLabel() +
                              " (and --no-wait was given)";
                    return Outcome::Busy;
                }
                if (!toldWaiting && onWaiting) {
                    onWaiting("waiting for another run writing " + output.name + " in " + output.folderLabel());
                }
                toldWaiting = true;
                int status = 0;
                while ((status = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
                }
                if (status != 0) {
                    const int failure = errno;
                    ::close(fd);
                    message = "cannot lock " + path + ": " + std::strerror(failure);
                    return Outcome::Failed;
                }
            }
            // The file locked must still be the one at the path: the run that
            // held it before removes it as it lets go.
            struct stat now {};
            if (::lstat(path.c_str(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
                ::close(fd);
                continue;
            }
            try {
                held_.reserve(held_.size() + 1);
                registerTemporaryFile(path);
            } catch (...) {
                ::close(fd);
                throw;
            }
            held_.push_back({path, fd});
            break;
        }
    }
    return Outcome::Held;
}

}  // namespace quorvane
