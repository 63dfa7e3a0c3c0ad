# The peer's side of bench/peer_bench.sh (R with spatstat).
#
#   Rscript peer_bench.R generate DIR
#       writes the data files of the bench into DIR (fixed seed), in the
#       program's formats: point lists in a grid ("1 nx 1 ny rows", then
#       "x y count1 count2"), and a list in a grid of two variables
#       ("x y value1 value2")
#   Rscript peer_bench.R CASE FILE name=value ...
#       reads FILE (a point of each count at its cell's centre, the window the
#       grid's rectangle), times the case three times and prints
#       "seconds T1 T2 T3 median M"
#   Rscript peer_bench.R corr_check FILE RESULT
#       the largest difference between the observed correlograms of the
#       program's result file and those computed here
suppressPackageStartupMessages(library(spatstat))

args <- commandArgs(trailingOnly = TRUE)

write_point_list <- function(name, side, n1, n2, distinct = TRUE) {
  cells <- side * side
  at <- if (distinct) sample.int(cells, n1 + n2) else sample.int(cells, n1 + n2, replace = TRUE)
  kind <- rep(c(1L, 2L), c(n1, n2))
  c1 <- tabulate(at[kind == 1L], cells)
  c2 <- tabulate(at[kind == 2L], cells)
  used <- which(c1 + c2 > 0)
  x <- (used - 1L) %/% side + 1L
  y <- (used - 1L) %% side + 1L
  con <- file(name, "w")
  writeLines(sprintf("1 %d 1 %d %d", side, side, length(used)), con)
  writeLines(sprintf("%d %d %d %d", x, y, c1[used], c2[used]), con)
  close(con)
}

# Two variables on side x side cells: a smooth field with noise (value 2)
# and a variable that follows it (value 1, above 0 in every cell).
write_values <- function(name, side) {
  g <- expand.grid(y = 1:side, x = 1:side)
  field <- sin(g$x / 9) + cos(g$y / 13) + sin((g$x + g$y) / 21)
  v2 <- field + rnorm(nrow(g), sd = 0.5)
  v1 <- 10 + 2 * field + rnorm(nrow(g), sd = 1)
  con <- file(name, "w")
  writeLines(sprintf("1 %d 1 %d %d", side, side, nrow(g)), con)
  writeLines(sprintf("%d %d %.3f %.3f", g$x, g$y, v1, v2), con)
  close(con)
}

generate <- function(dir) {
  set.seed(20270101)
  old <- setwd(dir)
  on.exit(setwd(old))
  write_point_list("uni_200.dat", 100, 200, 0)
  write_point_list("uni_2000.dat", 200, 2000, 0)
  write_point_list("uni_20000.dat", 1000, 20000, 0)
  write_point_list("bi_300.dat", 100, 200, 100)
  write_point_list("bi_3000.dat", 200, 2000, 1000)
  write_point_list("bi_30000.dat", 1000, 20000, 10000)
  write_point_list("dense_20000.dat", 200, 20000, 0, distinct = FALSE)
  write_values("values_100.dat", 100)
}

# The points of a point list in a grid: pattern 1 and 2 as types "1" and "2".
read_point_list <- function(name) {
  head <- scan(name, nlines = 1, quiet = TRUE)
  rows <- matrix(scan(name, skip = 1, quiet = TRUE), ncol = 4, byrow = TRUE)
  n1 <- rows[, 3]
  n2 <- rows[, 4]
  x <- c(rep(rows[, 1], n1), rep(rows[, 1], n2)) - 0.5
  y <- c(rep(rows[, 2], n1), rep(rows[, 2], n2)) - 0.5
  type <- factor(rep(c("1", "2"), c(sum(n1), sum(n2))), levels = c("1", "2"))
  ppp(x, y, c(head[1] - 1, head[2]), c(head[3] - 1, head[4]), marks = type, check = FALSE)
}

opt <- function(name, fallback) {
  hit <- grep(paste0("^", name, "="), args, value = TRUE)
  if (length(hit) == 0) return(fallback)
  sub(paste0("^", name, "="), "", hit[1])
}
num <- function(name, fallback) as.numeric(opt(name, fallback))

# The correlogram of the program's spatial autocorrelation: for each cell
# and distance class k (distances k to below k + 1, in cells) the mean of
# value 2 over the cells of the class; per class the correlation of value 2
# (Stat11) and of value 1 (Stat12) with those means over the cells. The class
# sums are convolutions of the grid with the class's offsets, taken by FFT;
# each permutation of the cells' values 2 is evaluated the same way, and the
# envelopes are the extremes per class.
correlogram_envelopes <- function(name, rmax, sims) {
  head <- scan(name, nlines = 1, quiet = TRUE)
  rows <- matrix(scan(name, skip = 1, quiet = TRUE), ncol = 4, byrow = TRUE)
  nx <- head[2] - head[1] + 1
  ny <- head[4] - head[3] + 1
  px <- nx + rmax
  py <- ny + rmax
  at <- cbind(rows[, 1] - head[1] + 1, rows[, 2] - head[3] + 1)
  v1 <- rows[, 3]
  v2 <- rows[, 4]
  padded <- function(values) {
    m <- matrix(0, px, py)
    m[at] <- values
    m
  }
  # The offsets of each class, placed so that the convolution lands at the cell.
  d <- outer((-rmax):rmax, (-rmax):rmax, function(a, b) floor(sqrt(a * a + b * b)))
  kernels <- lapply(1:rmax, function(k) {
    m <- matrix(0, px, py)
    off <- which(d == k, arr.ind = TRUE) - rmax - 1
    m[cbind(off[, 1] %% px + 1, off[, 2] %% py + 1)] <- 1
    fft(m)
  })
  area <- lapply(kernels, function(kf) Re(fft(fft(padded(1)) * kf, inverse = TRUE))[at] / (px * py))
  classes <- function(values) {
    f <- fft(padded(values))
    sapply(seq_along(kernels), function(k) {
      s <- Re(fft(f * kernels[[k]], inverse = TRUE))[at] / (px * py)
      m <- ifelse(area[[k]] > 0.5, s / area[[k]], 0)
      c(cor(values, m), cor(v1, m))
    })
  }
  observed <- classes(v2)
  low <- high <- observed
  for (s in seq_len(sims)) {
    sim <- classes(sample(v2))
    low <- pmin(low, sim)
    high <- pmax(high, sim)
  }
  list(observed = observed, low = low, high = high)
}

run_case <- function(case, file) {
  rmax <- num("rmax", 50)
  sims <- num("sims", 99)
  r <- 0:rmax
  X <- if (case != "corr") read_point_list(file)
  X1 <- if (!is.null(X)) unmark(split(X)[["1"]])
  body <- switch(case,
    L = function() envelope(X1, Lest, nsim = sims, r = r, correction = "isotropic",
                            savefuns = FALSE, verbose = FALSE),
    L_border = function() envelope(X1, Lest, nsim = sims, r = r, correction = "border",
                                   savefuns = FALSE, verbose = FALSE),
    pcf = function() envelope(X1, pcf, nsim = sims, r = r, correction = "translate",
                              savefuns = FALSE, verbose = FALSE),
    rlabel = function() envelope(X, Lcross, i = "1", j = "2", nsim = sims, r = r,
                                 correction = "isotropic", simulate = expression(rlabel(X)),
                                 savefuns = FALSE, verbose = FALSE),
    disc = function() density(X1, kernel = "disc", sigma = num("R", 5) / 2,
                              dimyx = c(X$window$yrange[2], X$window$xrange[2]), edge = TRUE),
    epanechnikov = function() density(X1, kernel = "epanechnikov", sigma = num("R", 5) / sqrt(6),
                                      dimyx = c(X$window$yrange[2], X$window$xrange[2]), edge = TRUE),
    fit = function() kppm(X1 ~ 1, "Thomas", method = "mincon", statistic = "K", rmax = rmax),
    corr = function() correlogram_envelopes(file, rmax, sims),
    stop("unknown case ", case))
  seconds <- sapply(1:3, function(k) {
    set.seed(k)
    system.time(body())[["elapsed"]]
  })
  cat("seconds", sprintf("%.6f", seconds), "median", sprintf("%.6f", median(seconds)), "\n")
}

# The observed correlograms of a result file of the program ("k marks Stat11
# e1 e2 Stat12 e3 e4" from line 12 on) against the computation above.
corr_check <- function(file, res) {
  rows <- read.table(res, skip = 11, header = FALSE)
  rmax <- max(rows[, 1])
  ours <- correlogram_envelopes(file, rmax, 0)$observed
  k <- match(1:rmax, rows[, 1])
  cat("largest difference", sprintf("%.2g", max(abs(rows[k, 4] - ours[1, ]), abs(rows[k, 7] - ours[2, ]))), "\n")
}

if (length(args) >= 3 && args[1] == "corr_check") {
  corr_check(args[2], args[3])
} else if (length(args) >= 2 && args[1] == "generate") {
  generate(args[2])
} else if (length(args) >= 2) {
  run_case(args[1], args[2])
} else {
  stop("usage: peer_bench.R generate DIR | CASE FILE [name=value ...]")
}
