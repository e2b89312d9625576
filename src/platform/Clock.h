#pragma once

#include <functional>

// "Now" as a date-time (days since 30.12.1899, local time). The main window and the
// instrument dialog read the time only through here, so tests can set the clock.
double Now();

// Replaces the clock; an empty function restores the system clock.
void SetClock(std::function<double()> clock);
