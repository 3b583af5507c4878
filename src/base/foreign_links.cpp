#include "foreign_links.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

// Links followed before the path is taken for a loop, as the kernel counts.
constexpr int MaxLinks = 40;

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : folder.left(slash);
}

// Why the link at `link`, in `folder`, is not to be followed, or nothing.
std::optional<QString> linkProblem(const QByteArray& link, const struct stat& linkStat, const QByteArray& folder,
                                   uid_t user)
{
    const QString shown = QFile::decodeName(link);
    if (linkStat.st_uid != user && linkStat.st_uid != 0)
        return QStringLiteral("Not written through the symbolic link %1: it belongs to another user").arg(shown);
    struct stat folderStat {};
    if (::lstat(folder.constData(), &folderStat) != 0)
        return QStringLiteral("Not written through the symbolic link %1: its folder cannot be checked").arg(shown);
    const bool othersWrite = (folderStat.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folderStat.st_mode & S_ISVTX) == 0;
    const bool othersOwn = folderStat.st_uid != user && folderStat.st_uid != 0;
    if (othersWrite || othersOwn)
        return QStringLiteral("Not written through the symbolic link %1: others can write its folder").arg(shown);
    return std::nullopt;
}

} // namespace

std::optional<QString> foreignLinkOnPath(const QString& path) { return foreignLinkOnPath(path, ::geteuid()); }

std::optional<QString> foreignLinkOnPath(const QString& path, uid_t user)
{
    if (path.isEmpty())
        return std::nullopt;
    // Walked as the kernel walks it, one name at a time, a link's target put
    // in place of its name.
    std::deque<QByteArray> names;
    for (const QByteArray& name : QFile::encodeName(QDir(path).absolutePath()).split('/'))
        names.push_back(name);
    QByteArray reached = "/";
    int links = 0;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            reached = parentOf(reached);
            continue;
        }
        const QByteArray next = reached == "/" ? "/" + name : reached + '/' + name;
        struct stat st {};
        if (::lstat(next.constData(), &st) != 0)
            return std::nullopt; // the rest is made by the write, or fails it
        if (!S_ISLNK(st.st_mode)) {
            reached = next;
            continue;
        }
        if (++links > MaxLinks)
            return QStringLiteral("Too many levels of symbolic links");
        if (auto problem = linkProblem(next, st, reached, user))
            return problem;
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, '\0');
        const ssize_t n = ::readlink(next.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n < 0)
            return std::nullopt;
        target.truncate(n);
        const QByteArrayList parts = target.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            names.push_front(*it);
        if (target.startsWith('/'))
            reached = "/";
    }
    return std::nullopt;
}

} // namespace zendrell
