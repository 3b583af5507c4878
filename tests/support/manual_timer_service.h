#pragma once

// The timers on the manual clock are the product's simulated timers
// (zendrell-check plays scenarios on them); the tests use the same ones.
#include "host/manual_timer_service.h"
