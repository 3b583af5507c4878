#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace zendrell {

// One controller's exclusive hold on a simulated port, as ppdev gives one on a
// real port: an flock on the port's lock file (see SimulatedPortPlace), which
// the kernel drops when the holder ends however it ends. The holder writes
// its process id into the lock file so that others can say who has the port.
// Tools that only drive the input pins take no claim.
class PortClaim {
public:
    // `portPath` names the port in messages; `lockPath` is its lock file, in a
    // folder that ensurePrivateFolder has accepted.
    PortClaim(QString portPath, QString lockPath, uid_t owner);
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // True while the claim is held and its lock file is still the one at the
    // path (not deleted or replaced). Costs one lstat.
    bool stillHeld() const;
    // Takes the claim where it is not held; returns whether it is held now.
    // When not, problem() says why: "<port> is in use by process 1234", or
    // why the lock file cannot be used.
    bool take();
    const QString& problem() const { return problem_; }

private:
    bool openLockFile();
    void release();
    QString inUse() const;

    QString portPath_;
    QString lockPath_;
    QByteArray encodedLockPath_;
    uid_t owner_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool held_ = false;
    QString problem_;
};

} // namespace zendrell
