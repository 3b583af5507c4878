#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

namespace zendrell {

// The rule the kernel's protected_symlinks applies in sticky folders, applied
// to every path a file is written to: a symbolic link on the way is followed
// only when it belongs to the user who writes (or to root) and sits in a
// folder that no one else can change (one of the user's or root's, that its
// group and others cannot write, or a sticky one, where others cannot replace
// a link they do not own). Otherwise another user could make a save, a
// report or a trace overwrite any file of the writer's (a planted link to
// ~/.bashrc).
//
// Returns why the path may not be written through ("Not written through the
// symbolic link /srv/class/notes.cde: it belongs to another user"), or
// nothing. A path whose end does not exist yet is judged by the links on the
// way to it. `user` is the writer (the effective user by default).
std::optional<QString> foreignLinkOnPath(const QString& path);
std::optional<QString> foreignLinkOnPath(const QString& path, uid_t user);

} // namespace zendrell
