#pragma once
// What the monte carlo hands to the window (see model/hooks/monte_carlo.def).
