#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into tests/fuzz/corpus/.

Seeds come from the example data files, from the files a run on an example
leaves behind (result file, temporary grid files; give the run's folder as
the first argument to refresh them) and from small hand-made cases of bad
input. Each seed starts with the settings byte its harness reads (see
fuzz_support.h: bits 0-1 mode pp/hom/map/corr, bit 2 habitat, bits 3-4 data
mode, bit 5 own RadMax, bits 6-7 cell size 1/2/0.5/3.7).
Files found by fuzzing (crash-*, timeout-*) are kept; seeds are rewritten.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
examples = os.path.join(here, "..", "..", "examples")
corpus = os.path.join(here, "corpus")


def example(name):
    with open(os.path.join(examples, name), "rb") as f:
        return f.read()


def seed(harness, name, data):
    folder = os.path.join(corpus, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def main():
    run = sys.argv[1] if len(sys.argv) > 1 else None
    big = b"1 2 1 2 2\n1 1 2000000000 0\n1 1 2000000000 0\n"
    # list
    for pick in (0x00, 0x01, 0x04, 0x0A, 0x43, 0x88, 0xE4):
        seed("list", "meadow-%02x" % pick, bytes([pick]) + example("meadow_irregular.dat"))
        seed("list", "saplings-%02x" % pick, bytes([pick]) + example("saplings_list.dat"))
    seed("list", "overflow", b"\x08" + big)
    seed("list", "blank-lines", b"\x08" + b"1 3 1 3 1\n" + b"\n" * 2000 + b"2 2 1 1\n")
    seed("list", "long-word", b"\x08" + b"1 3 1 3 " + b"7" * 5000 + b"x\n")
    seed("list", "outside", b"\x08" + b"1 3 1 3 2\n0 0 1 1\n4 4 1 1\n")
    seed("list", "far", b"\x48" + b"0 4 0 4 1\n1e300 1 1 0\n")
    # matrix
    for pick in (0x00, 0x08, 0x01, 0x06, 0x4A, 0x83):
        seed("matrix", "trees-%02x" % pick, bytes([pick]) + example("trees_clustered.dat"))
    seed("matrix", "short", b"\x08" + b"1 3 1 2\n1 2\n3\n")
    seed("matrix", "counts", b"\x08" + b"1 2 1 1\n2000000000\n2000000000\n")
    seed("matrix", "huge-span", b"\xc8" + b"0 1e300 0 1e300\n1\n")
    # ascii grid
    for pick in (0x00, 0x08, 0x02, 0x45, 0x8B):
        seed("ascii_grid", "shrubs-%02x" % pick, bytes([pick]) + example("shrubs_regular.asc"))
    seed("ascii_grid", "keys", b"\x08" + b"ncols 2\nnrows x\n")
    seed("ascii_grid", "short", b"\x08" + b"ncols 3\nnrows 2\n\n\n\n\n1 2 3\n")
    # point list
    for pick in (0x00, 0x01, 0x40, 0x80, 0xC5):
        seed("point_list", "oaks-%02x" % pick, bytes([pick]) + example("oaks_coordinates.dat"))
    seed("point_list", "overflow", b"\x00" + b"0 10 0 10 2\n1 1 2000000000 0\n1 1 2000000000 0\n")
    seed("point_list", "far", b"\x00" + b"0 10 0 10 2\n1 1 1 0\n1e300 -1e300 1 0\n")
    # border: border file, NUL, point list
    square = b"5\n20 20\n80 20\n80 80\n20 80\n20 20\n"
    for pick in (0x00, 0x01, 0x02, 0x40):
        seed("border", "oaks-square-%02x" % pick, bytes([pick]) + square + b"\0" + example("oaks_coordinates.dat"))
    seed("border", "open-line", b"\x01" + b"4\n20 20\n80 20\n80 80\n20 80\n" + b"\0" + example("oaks_coordinates.dat"))
    seed("border", "far-vertex", b"\x00" + b"4\n1 1\n1e300 1\n5 5\n1 1\n" + b"\0" + b"0 10 0 10 1\n5 5 1 0\n")
    seed("border", "far-point", b"\x00" + b"4\n1 1\n9 1\n5 9\n1 1\n" + b"\0" + b"0 10 0 10 1\n1e300 5 1 0\n")
    seed("border", "long-edge", b"\x00" + b"5\n1.5 1.5\n49998.5 1.5\n49998.5 50.5\n1.5 50.5\n1.5 1.5\n" + b"\0" +
         b"0 50000 0 100 1\n100.5 10.5 1 0\n")
    # temporary grid files: nx-1, ny-1, then tempp1, NUL, tempp2, NUL, temphab
    small = b"1 3 1 2  \n  1   0 \n -1   2 \n  0   0 \n"
    seed("temp_files", "small", bytes([2, 1]) + small + b"\0" + small + b"\0" + b"1 3 1 2\n  1   0 \n  1   1 \n  1   1 \n")
    seed("temp_files", "huge-count", bytes([1, 0]) + b"1 2 1 1\n 9999999999 \n 0 \n" + b"\0" + small + b"\0" + small)
    if run:
        def read(name):
            with open(os.path.join(run, name), "rb") as f:
                return f.read()
        head = read("tempp1.dat").split()
        nx, ny = min(int(head[1]), 64), min(int(head[3]), 64)
        seed("temp_files", "run-%dx%d" % (nx, ny), bytes([nx - 1, ny - 1]) + read("tempp1.dat") + b"\0" + read("tempp2.dat") + b"\0" +
             read("temphab.dat"))
        for name in sorted(os.listdir(run)):
            if name.endswith(".res"):
                # The result file names its data file at the end of line 1.
                data_name = read(name).split(b"\n")[0].split(b" ")[-1].strip().decode()
                data = read(data_name) if os.path.exists(os.path.join(run, data_name)) else b""
                seed("result_file", "run-" + name, read(name) + b"\0" + data)
            if name.endswith(".rep"):
                seed("count_files", "run-" + name, b"\x08" + read(name) + b"\0" + read(name))
    # count files: RL_join_1.rlb, NUL, RL_join_2.rlb
    def counts(sims, rad, method=b"V-B"):
        lines = [b"%d %d 10 5 100 %s" % (rad, sims, method)]
        for s in range(sims + 1):
            for r in range(rad + 1):
                lines.append(b"%d %d %d %d %d" % (s, r, 8 * (r + 1), 3 + s + r, 2 + r))
        return b"\n".join(lines) + b"\n"
    for pick in (0x00, 0x11, 0x2A, 0x3B, 0x4C, 0x1D):
        seed("count_files", "rl-%02x" % pick, bytes([pick]) + counts(3, 4) + b"\0" + counts(3, 4))
    seed("count_files", "stopped", b"\x30" + counts(3, 2)[:-20] + b"\0" + counts(3, 2))
    seed("count_files", "mismatch", b"\x10" + counts(1, 2) + b"\0" + counts(1, 3))
    seed("result_file", "not-a-result", b"Pointpattern analysis of file x.dat\nnonsense\n")
    # intensity: bits 0-1 grid (60x60, 4x3, 1x1, 16x9), 2-3 layer, 4 null-model button, 5 observed
    # pattern in the temporary grid files, 6 matrix data
    for pick in (0x00, 0x24, 0x38, 0x10, 0x68):
        seed("intensity", "gradient-%02x" % pick, bytes([pick]) + example("trees_gradient.int"))
    small = b"1 4 1 3 3 1.0\n1 1 0 0.5\n2 2 0 0.25\n4 3 0 0\n"
    for pick in (0x01, 0x21, 0x29, 0x31):
        seed("intensity", "small-%02x" % pick, bytes([pick]) + small)
    seed("intensity", "sizes", b"\x21" + b"1 3 1 4 0 1.0\n")
    seed("intensity", "outside", b"\x21" + b"1 4 1 3 2 1.0\n1 1 0 0.5\n5 1 0 0.5\n")
    seed("intensity", "wide", b"\x21" + b"1 4294967300 1 3 1 1.0\n1 1 0 0.5\n")
    seed("intensity", "values", b"\x39" + b"1 4 1 3 3 1.0\n1 1 0 1e308\n2 2 0 -1e308\n3 3 0 1e-320\n")
    seed("intensity", "count", b"\x21" + b"1 4 1 3 99999999999 1.0\n")
    # several variables: bits 0-1 the number of smoothed variables
    for pick in (0, 1, 2, 3):
        seed("several_variables", "plots-%d" % pick, bytes([pick]) + example("plots_variables.dat"))
    seed("several_variables", "blanks", b"\x02" + b"3\n  x  y  id  a  b\n1 1 1 0.5 2\n1 2 2 1.5 3\n2 1 3 2.5 4\n")
    seed("several_variables", "twice", b"\x01" + b"2\nx\ty\tid\ta\n1 1 1 0.5\n1 1 2 1.5\n")
    seed("several_variables", "far", b"\x01" + b"2\nx\ty\tid\ta\n-2000000000 1 1 0.5\n2000000000 1 2 1.5\n")
    seed("several_variables", "large", b"\x01" + b"2\nx\ty\tid\ta\n1 3000000000 1 0.5\n1 1 2 1e999\n")
    seed("several_variables", "names", b"\x02" + b"1\nx\ty\tV2\tV2\ttable\n1 1 1 2 3\n")
    # parents: the parents file, NUL, the point list; bits 0-1 sigma, 2-3 clusters, 4 CSR, 5 steering
    parents = (b"  0.00   100.00   0.00   100.00       3\n 30.00000  30.00000  1   0\n"
               b" 70.00000  60.00000  1   0\n 55.00000  55.00000  1   0\n")
    for pick in (0x05, 0x15, 0x26, 0x09):
        seed("parents", "oaks-%02x" % pick, bytes([pick]) + parents + b"\0" + example("oaks_coordinates.dat"))
    few = b"0 10 0 10 4\n1 1 1 0\n1.5 1.2 1 0\n8 8 1 0\n8.4 8.1 1 0\n"
    seed("parents", "none", b"\x05" + b"0 10 0 10 0\n" + b"\0" + few)
    seed("parents", "far", b"\x05" + b"0 10 0 10 2\n1e300 1 1 0\n-1e300 -1e300 1 0\n" + b"\0" + few)
    seed("parents", "many", b"\x05" + b"0 10 0 10 5\n" + b"1 1 1 0\n" * 5 + b"\0" + few)
    seed("parents", "short", b"\x05" + b"0 10 0 10 3\n1 1 1 0\n" + b"\0" + few)
    seed("parents", "count", b"\x05" + b"0 10 0 10 99999999999\n" + b"\0" + few)


if __name__ == "__main__":
    main()
