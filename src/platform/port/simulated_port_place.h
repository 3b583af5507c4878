#pragma once

#include <QString>
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

namespace zendrell {

// Where the simulated ports keep their register files, and whose they are:
// a private folder (0700) of one user holding one 0600 file per base address
// (and its lock file, see PortClaim), so that other processes of that user
// (zendrell-port, a second window) can drive the inputs and watch the
// outputs, and nobody else can.
struct SimulatedPortPlace {
    QString folder;
    uid_t owner = 0;

    // $XDG_RUNTIME_DIR/zendrell, or /tmp/zendrell-<uid> where that variable is
    // unset, empty or not an absolute path; owned by the effective user.
    static SimulatedPortPlace standard();
    // The same choice from given values (for tests).
    static QString standardFolder(const char* xdgRuntimeDir, uid_t uid);

    // The register file of the port at this base address: "<folder>/port-<base>".
    QString fileFor(std::uint16_t base) const;
    // The file whose lock claims that port for one controller: the register
    // file's path with ".lock" added.
    QString lockFileFor(std::uint16_t base) const;
};

// Makes sure the folder exists as a private folder of `owner`: creates it with
// mode 0700 when missing; refuses a folder that is a symbolic link or not a
// folder, belongs to another user or is open to group or others. Returns an
// empty text when the folder can be used, else why not.
QString ensurePrivateFolder(const QString& folder, uid_t owner);

// Why a file met through this stat may not be used as a register file of
// `owner` (not a regular file, another owner, open to others, another name
// elsewhere), or empty.
QString privateFileProblem(const QString& path, const struct stat& st, uid_t owner);

} // namespace zendrell
