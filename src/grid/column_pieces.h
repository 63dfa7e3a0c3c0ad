#pragma once
// Work over the cells of grid columns, cut into pieces (rows y0..y1 of one
// column) that run on all cores in batches of about 20 ms, so that the
// calling thread can give the message loop its turns between them. The
// height of a piece and the number of pieces in a batch follow the measured
// time, on a slow or busy machine too. The work of a cell must not depend on
// the piece that holds it: then the results are those of one plain loop.
#include <functional>

// Runs work(worker, x, y0, y1) over columns x1..x2 and rows 1..ny in pieces
// of at most `rows` rows; `worker` (0..threads-1) tells the threads that run
// at the same time apart. After each batch, done(columns) runs on the
// calling thread with the number of columns completed; false from it ends
// the work, and the result is false.
bool RunColumnPieces(int x1, int x2, int ny, int rows, int threads,
                     const std::function<void(int worker, int x, int y0, int y1)>& work,
                     const std::function<bool(int columns)>& done);
