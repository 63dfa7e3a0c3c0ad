#!/usr/bin/env python3
"""Writes the example data files of this folder (deterministic)."""
import math
import random

rng = random.Random(20261221)


def thomas(n_parents, per_parent, sigma, nx, ny):
    pts = []
    for _ in range(n_parents):
        px, py = rng.uniform(0, nx), rng.uniform(0, ny)
        for _ in range(per_parent):
            x, y = rng.gauss(px, sigma), rng.gauss(py, sigma)
            if 0 <= x < nx and 0 <= y < ny:
                pts.append((x, y))
    return pts


def hard_core(n, r, nx, ny, tries=20000):
    pts = []
    for _ in range(tries):
        if len(pts) >= n:
            break
        x, y = rng.uniform(0, nx), rng.uniform(0, ny)
        if all((x - a) ** 2 + (y - b) ** 2 >= r * r for a, b in pts):
            pts.append((x, y))
    return pts


def cells(pts):
    out = {}
    for x, y in pts:
        c = (int(x) + 1, int(y) + 1)
        out[c] = out.get(c, 0) + 1
    return out


# 1. Coded matrix map: clustered pattern 1 (code 7) and random pattern 2 (code 1).
nx = ny = 60
grid = [[0] * (ny + 1) for _ in range(nx + 1)]
for (x, y) in cells(thomas(12, 10, 1.5, nx, ny)):
    grid[x][y] = 7
for _ in range(80):
    x, y = rng.randint(1, nx), rng.randint(1, ny)
    if grid[x][y] == 0:
        grid[x][y] = 1
with open("trees_clustered.dat", "w") as f:
    f.write(f"1 {nx} 1 {ny}\n")
    for x in range(1, nx + 1):
        f.write(" ".join(str(grid[x][y]) for y in range(1, ny + 1)) + "\n")

# 2. ArcView grid: a regular pattern (code 7) in a round study area (-1 outside).
rows, cols = 50, 50
inside = lambda i, j: (i - 25.5) ** 2 + (j - 25.5) ** 2 <= 24 ** 2
reg = {c for c in cells(hard_core(120, 3.5, rows, cols))}
with open("shrubs_regular.asc", "w") as f:
    f.write(f"ncols {cols}\nnrows {rows}\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -1\n")
    for i in range(1, rows + 1):
        f.write(" ".join("-1" if not inside(i, j) else ("7" if (i, j) in reg else "0") for j in range(1, cols + 1)) + "\n")

# 3. List in grid: counts per cell of two patterns, pattern 2 near pattern 1.
nx = ny = 50
p1 = thomas(8, 15, 2.0, nx, ny)
p2 = [(min(nx - 1e-6, max(0, x + rng.gauss(0, 1.5))), min(ny - 1e-6, max(0, y + rng.gauss(0, 1.5)))) for x, y in p1[::3]]
c1, c2 = cells(p1), cells(p2)
keys = sorted(set(c1) | set(c2))
with open("saplings_list.dat", "w") as f:
    f.write(f"1 {nx} 1 {ny} {len(keys)}\n")
    for k in keys:
        f.write(f"{k[0]} {k[1]} {c1.get(k, 0)} {c2.get(k, 0)}\n")

# 4. List in grid over an irregular study area: every cell of the area is listed.
nx, ny = 40, 30
area = [(x, y) for x in range(1, nx + 1) for y in range(1, ny + 1) if y <= ny - abs(x - 20) * 0.6]
pts = cells(hard_core(70, 2.5, nx, ny))
with open("meadow_irregular.dat", "w") as f:
    f.write(f"1 {nx} 1 {ny} {len(area)}\n")
    for (x, y) in area:
        f.write(f"{x} {y} {pts.get((x, y), 0)} 0\n")

# 5. Point coordinates without a grid (metres), two patterns.
pts1 = [(x * 2.5, y * 2.5) for x, y in thomas(10, 12, 1.2, 40, 40)]
pts2 = [(rng.uniform(0, 100), rng.uniform(0, 100)) for _ in range(60)]
with open("oaks_coordinates.dat", "w") as f:
    f.write(f"0.0 100.0 0.0 100.0 {len(pts1) + len(pts2)}\n")
    for x, y in pts1:
        f.write(f"{x:.2f} {y:.2f} 1 0\n")
    for x, y in pts2:
        f.write(f"{x:.2f} {y:.2f} 0 1\n")

# 6. Two variables on a grid (list in grid: x y value1 value2), a pond without
# data in the middle: soil moisture (value 2) in patches of a few cells and
# plant cover (value 1) that follows it.
rng6 = random.Random(20261226)
nx, ny = 30, 30
bumps = [(rng6.uniform(0, nx), rng6.uniform(0, ny), rng6.uniform(-1, 1)) for _ in range(12)]
rows = []
for x in range(1, nx + 1):
    for y in range(1, ny + 1):
        if (x - 15) ** 2 + (y - 16) ** 2 <= 9:
            continue
        m = 0.5 + sum(a * math.exp(-((x - bx) ** 2 + (y - by) ** 2) / 18.0) for bx, by, a in bumps)
        m += rng6.gauss(0, 0.1)
        cover = max(0.0, 40 + 30 * m + rng6.gauss(0, 8))
        rows.append((x, y, cover, m))
with open("soil_cover.dat", "w") as f:
    f.write(f"1 {nx} 1 {ny} {len(rows)}\n")
    for x, y, c, m in rows:
        f.write(f"{x} {y} {c:.1f} {m:.3f}\n")

# 7. A border line for the oaks: an irregular plot inside the rectangle, in the
# coordinates of the point file ("Irregularly shaped study region").
border = [(10, 10), (90, 15), (85, 70), (50, 92), (12, 75), (10, 10)]
with open("oaks_border.shp", "w") as f:
    f.write(f"{len(border)}\n")
    for x, y in border:
        f.write(f"{x} {y}\n")

# 9. Running mean: litter depth (cm) on a 30 x 30 matrix map, -1 outside the
# plot's cut-off corner; a ridge of deep litter along the diagonal.
rng9 = random.Random(916)
with open("litter_depth.dat", "w") as f:
    f.write("1 30 1 30\n")
    for x in range(1, 31):
        row = []
        for y in range(1, 31):
            if x + y > 52:
                row.append("-1")
            else:
                d = 2.0 + 4.0 * math.exp(-((x - y) ** 2) / 40.0) + rng9.gauss(0, 1.0)
                row.append(f"{max(0.1, d):.2f}")
        f.write(" ".join(row) + "\n")

# 10. Several variables for neighbourhood means: 200 plots on 20 x 10 cells,
# a plot number, herb cover (%) and soil pH.
with open("plots_variables.dat", "w") as f:
    f.write("200 rows\nx\ty\tplot\tcover\tpH\n")
    n = 0
    for x in range(1, 21):
        for y in range(1, 11):
            n += 1
            cover = max(0.0, 30 + 2.5 * x + rng9.gauss(0, 6))
            ph = 5.0 + 0.1 * y + rng9.gauss(0, 0.2)
            f.write(f"{x} {y} {n} {cover:.1f} {ph:.2f}\n")

# 11. Distance map: a stream (values 1) across a 40 x 40 matrix map, 0 elsewhere,
# -1 outside the study area in one corner.
with open("stream_shape.dat", "w") as f:
    f.write("1 40 1 40\n")
    for x in range(1, 41):
        sy = round(20 + 8 * math.sin(x / 6.0))
        f.write(" ".join("-1" if x > 34 and y > 34 else ("1" if abs(y - sy) <= 0 else "0") for y in range(1, 41)) + "\n")

# 12. An intensity file for trees_clustered.dat: the density rises from west to
# east (x y, an unused 1, the intensity of the cell).
with open("trees_gradient.int", "w") as f:
    f.write("1 60 1 60 3600 1.0000\n")
    for x in range(1, 61):
        for y in range(1, 61):
            f.write(f"{x:4d} {y:4d} 1 {0.2 + 0.8 * x / 60:10.6f}\n")
