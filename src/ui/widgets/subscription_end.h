#pragma once

#include "base/watchers.h"

class QObject;

namespace zendrell::ui {

// Ends `subscription` when `owner` is destroyed, so that a widget's watcher of
// the core never runs after the widget has gone.
void endWith(QObject* owner, Subscription subscription);

} // namespace zendrell::ui
