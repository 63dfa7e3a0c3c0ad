/*
 * Walks the columns from x1 to x2 in batches: each turn of the loop cuts the next pieces, lets the
 * workers share them, times the batch and adjusts the sizes for the next one. The position (x, y)
 * carries over between turns, so cells are handed out once, in order, whatever the sizes become.
 * Batches do not overlap, and `done` is called with no work running.
 */
#include "grid/column_pieces.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "engine/worker_pool.h"

namespace {

constexpr std::chrono::milliseconds kBatchTime{20};
constexpr std::chrono::milliseconds kPieceTime{2};

struct Piece {
    int x, y0, y1;
};

}  // namespace

bool RunColumnPieces(int x1, int x2, int ny, int rows, int threads,
                     const std::function<void(int, int, int, int)>& work, const std::function<bool(int)>& done) {
    if (x1 > x2 || ny <= 0) return true;
    const int n = std::max(1, threads);
    const int tallest = std::clamp(rows, 1, ny);
    // A first piece of one row measures the machine: the next pieces take
    // about kPieceTime each (one row at least), a batch about kBatchTime.
    int height = 1;
    std::size_t batch = 1;
    bool probe = true;
    int x = x1, y = 1;
    std::vector<Piece> pieces;
    while (x <= x2) {
        pieces.clear();
        while (pieces.size() < batch && x <= x2) {
            const int y1 = std::min(ny, y + height - 1);
            pieces.push_back({x, y, y1});
            y = y1 + 1;
            // A piece never crosses into the next column; the last one of a column may be shorter
            // than `height`.
            if (y > ny) ++x, y = 1;
        }
        const auto start = std::chrono::steady_clock::now();
        std::atomic<std::size_t> next{0};
        RunInParallel(static_cast<int>(std::min(pieces.size(), static_cast<std::size_t>(n))), [&](int worker) {
            // The shared counter gives each index to one worker, so a slow piece does not hold up
            // the others.
            for (std::size_t k = next++; k < pieces.size(); k = next++)
                work(worker, pieces[k].x, pieces[k].y0, pieces[k].y1);
        });
        const auto took = std::chrono::steady_clock::now() - start;
        if (probe) {
            probe = false;
            // At least 1 ns, so that the division below is defined when the clock did not advance.
            const double row = std::max(1.0, static_cast<double>(std::chrono::nanoseconds(took).count()));
            const double piece = static_cast<double>(std::chrono::nanoseconds(kPieceTime).count());
            height = static_cast<int>(std::clamp(piece / row, 1.0, static_cast<double>(tallest)));
            const double batchTime = static_cast<double>(std::chrono::nanoseconds(kBatchTime).count());
            // With 4 threads and a row of 5 ms, height stays 1 and the batch is 4 * 20 / 5 = 16
            // pieces.
            batch = static_cast<std::size_t>(std::clamp(n * batchTime / std::max(piece, row * height), 1.0, 4.0 * n));
        } else if (took > kBatchTime) {
            // Fewer pieces first, then lower ones.
            if (batch > 1) batch /= 2;
            else if (height > 1) height = std::max(1, height / 2);
        } else if (took < kBatchTime / 2) {
            // Growth takes the reverse order, height before count; between 10 and 20 ms both stay
            // as they are.
            if (height < tallest) height = std::min(tallest, 2 * height);
            else if (batch < (std::size_t(1) << 30)) batch *= 2;
        }
        if (done && !done((y == 1 ? x : x - 1) - x1)) return false;
    }
    return true;
}
