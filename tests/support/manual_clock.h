#pragma once

// The manual clock is the product's simulated clock (zendrell-check plays
// scenarios on it); the tests use the same one.
#include "host/manual_clock.h"
