#pragma once
// The cells a realisation sets, kept during a run of simulations (see
// state/occupied_cells.h). They hold only within the run that keeps them and
// while no handler of any window has run since the realisation began: a
// handler may read data again, zoom a map or exchange the patterns. Whatever
// is in doubt visits every cell instead.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/state.h"

// Keeps the cells of the realisations drawn while it lives (one run).
class OccupiedCellsRun {
public:
    explicit OccupiedCellsRun(State& st);
    ~OccupiedCellsRun();
    OccupiedCellsRun(const OccupiedCellsRun&) = delete;
    OccupiedCellsRun& operator=(const OccupiedCellsRun&) = delete;

private:
    State& st_;
};

// Whether the run keeps cells (a realisation records them only then).
bool KeepingOccupiedCells(const State& st);
// Whether the cells of the latest realisation hold now.
bool OccupiedCellsHold(const State& st);
// A realisation begins to set the layers with zero[layer] from 0; what it
// adds to a cell of such a layer (a point: 1) is told with AddOccupiedCell,
// and EndOccupiedCells makes them hold. A layer without zero[] must stay as
// it is until the next Begin.
void BeginOccupiedCells(State& st, bool zero0, bool zero1);
// The key of a value set at (x, y) of a layer.
inline std::uint64_t PlacedKey(int layer, int x, int y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 1) | static_cast<std::uint64_t>(layer & 1);
}
inline void AddOccupiedCell(State& st, int layer, int x, int y, int value = 1) {
    st.Occupied.placed.push_back({PlacedKey(layer, x, y), value});
}
void EndOccupiedCells(State& st);
// The grids were changed in a way the cells do not follow.
void ForgetOccupiedCells(State& st);
// Pattern 1 and 2 exchanged cell by cell: the cells follow.
void ExchangeOccupiedCells(State& st);
// Sets to 0, in PatternGrid, every cell of the layer that the latest
// realisation set; the cells must hold and the layer be one it set from 0.
void ClearOccupiedCells(State& st, int layer);

// Loops over the scattered cells of a realisation ask for the line of the
// cell kCellsAhead on while their index is below this bound: on grids whose
// layers (nx x ny cells) outgrow the caches, else never.
constexpr std::size_t kCellsAhead = 16;
inline std::size_t CellsAheadUntil(int nx, int ny, std::size_t cells) {
    const bool large = static_cast<long long>(nx) * ny >= (1LL << 20);
    return large && cells > kCellsAhead ? cells - kCellsAhead : 0;
}

// Every cell (x outer, y inner, one entry each) whose value in either layer
// is not 0, with what both layers hold there; nullptr when the cells do not
// hold.
const std::vector<OccupiedCell>* OccupiedCellsNow(State& st);
// The cells other than 0 of a layer that the latest realisation left as it
// was (made when first asked for); nullptr when the cells do not hold or
// the layer was set from 0.
const std::vector<OccupiedCell>* KeptLayerCells(State& st, int layer);
// What OccupiedCellsNow gives, from what it is made of: the values set
// (OccupiedCells::placed) and the cells of the layers left as they were
// (nullptr for a layer set from 0). Reads nothing else: any thread.
void JoinOccupiedCells(const std::vector<OccupiedCells::Placed>& placed, const std::vector<OccupiedCell>* kept0,
                       const std::vector<OccupiedCell>* kept1, int nx, int ny, std::vector<OccupiedCell>& out);

// The cells outside of which PatternGridCopy holds 0 in both layers (see
// OccupiedCells::copy), nullptr when that is not known now.
const std::vector<std::uint64_t>* CopyCellsNow(State& st);
inline int CellKeyX(std::uint64_t key) { return static_cast<int>(key >> 32); }
inline int CellKeyY(std::uint64_t key) { return static_cast<int>((key & 0xffffffffu) >> 1); }
// Whether the latest realisation set both layers from 0 with values above 0
// only, so that `placed` alone tells the grids; the cells must hold.
bool PlacedCellsTellAll(const State& st);
// PatternGridCopy was just made equal to PatternGrid over cells 1..GridNX x
// 1..GridNY: the copy holds 0 outside the cells of the realisation (when
// they hold).
void NoteCopyOfPatterns(State& st);
// Whether PatternGridCopy equals PatternGrid over cells 1..GridNX x
// 1..GridNY: the copy was noted while the latest realisation held, and it
// holds now.
bool CopyEqualsPatterns(State& st);

// The run and the handler count of this moment, for what a run keeps of its
// own beside the cells.
struct OccupiedCellsMoment {
    std::uint64_t run = 0, handlers = 0;
    bool operator==(const OccupiedCellsMoment&) const = default;
};
OccupiedCellsMoment OccupiedCellsNowMoment(const State& st);
