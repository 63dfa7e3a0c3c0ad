#pragma once
// What the ring statistics hands to the window (see model/hooks/ring_statistics.def).
