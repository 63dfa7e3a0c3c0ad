#pragma once
// The correlation analysis transcribed literally, as the test oracle of the
// fast road: per centre every offset of the square, the class means written
// to the work file, and the file read again once per distance class.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "grid/spatial_correlation.h"
#include "platform/pascal.h"
#include "state/arrays.h"
#include "state/state.h"

namespace oracle {

using CellFn = std::function<double(int x, int y)>;

// CellData as the reader leaves it: layers 0 and 1, -9999 in layer 0 = no
// data; the statistics cleared.
inline void FillGrid(State& st, int nx, int ny, int radMax, const CellFn& v0, const CellFn& v1) {
    st.GridNX = nx;
    st.GridNY = ny;
    st.RadMax = radMax;
    SetLength(st.CellData, 2, nx + 6, ny + 6);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.CellData[0][x][y] = v0(x, y);
            st.CellData[1][x][y] = v1(x, y);
        }
    st.Stat11.assign(radMax + 6, 0);
    st.Stat12.assign(radMax + 6, 0);
}

// Sixteen decimals after the leading digit give 17 significant digits, enough to identify a double
// exactly when it is read back.
inline std::string Exponent(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%15.16E", v);
    return buf;
}

inline void SpatialCorrelation(State& st, const std::string& file = "ctemp.dat") {
    const int nx = st.GridNX, ny = st.GridNY, R = st.RadMax;
    auto data = [&](int x, int y) { return st.CellData[0][x][y] != -9999; };
    int n = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) n += data(x, y);
    {
        TextWriter w(file);
        w.Str("1 " + std::to_string(nx) + " 1 " + std::to_string(ny) + "  " + std::to_string(n)).Ln();
        std::vector<double> area(R + 1), sum(R + 1);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                if (!data(x, y)) continue;
                for (int k = 0; k <= R; ++k) area[k] = sum[k] = 0;
                for (int dx = -R; dx <= R; ++dx)
                    for (int dy = -R; dy <= R; ++dy) {
                        const int i = x + dx, j = y + dy;
                        if (i < 1 || i > nx || j < 1 || j > ny || !data(i, j)) continue;
                        // The class is the distance cut to a whole number: offset (1, 1) at 1.41
                        // falls in class 1, (2, 2) at 2.83 in class 2. Class 0 holds only the
                        // centre, so its mean is the cell's own value.
                        const int k = static_cast<int>(Trunc(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
                        if (k > R) continue;
                        area[k] += 1;
                        sum[k] += st.CellData[1][i][j];
                    }
                w.Int(x, 4).Str(" ").Int(y, 4).Str(" ").Str(Exponent(st.CellData[0][x][y])).Str("    ");
                // A class without any cell is written as 0, which keeps the columns aligned, and
                // that 0 enters the correlation.
                for (int k = 0; k <= R; ++k) w.Str(Exponent(area[k] > 0 ? sum[k] / area[k] : 0)).Str(" ");
                w.Ln();
            }
        w.Close();
    }
    st.Stat11.assign(R + 6, 0);
    st.Stat12.assign(R + 6, 0);
    st.Stat11[0] = 1.0;
    // Provisional: the pass for k = 1 replaces it, so it stays 1 only when R is 0.
    st.Stat12[0] = 1.0;
    std::vector<double> V(n), M0(n), Mk(n);
    for (int k = 1; k <= R; ++k) {
        TextReader in(file);
        in.ReadLn();
        for (int i = 0; i < n; ++i) {
            in.ReadInt();
            in.ReadInt();
            V[i] = in.ReadReal();
            M0[i] = in.ReadReal();
            // Skips the columns of classes 1 to k - 1; for k = 3 that is two values.
            for (int c = 1; c < k; ++c) in.ReadReal();
            Mk[i] = in.ReadReal();
            in.ReadLn();
        }
        // A variable that is the same in every cell with data correlates with nothing.
        bool same0 = true, same1 = true;
        // With a single cell both flags stay true, so the coefficients become 0 and no zero
        // variance is divided by.
        for (int i = 1; i < n; ++i) {
            same0 = same0 && V[i] == V[0];
            same1 = same1 && M0[i] == M0[0];
        }
        st.Stat11[k] = same1 ? 0 : PearsonCorrelation(M0, Mk, n);
        if (k == 1) st.Stat12[0] = same0 || same1 ? 0 : PearsonCorrelation(V, M0, n);
        st.Stat12[k] = same0 || same1 ? 0 : PearsonCorrelation(V, Mk, n);
    }
    TextWriter(file).Close();
}

}  // namespace oracle
