// The envelope fold against a sort of the same values: the rank-th lowest and
// highest, ties between 0 and -0 by fold order, NaN never taken, and the start
// values where fewer values than the rank came in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/envelopes.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same double, sign of zero included.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Show(double v) {
    std::string s = std::signbit(v) ? "-" : "+";
    return s.append(std::to_string(std::fabs(v)));
}

// The rank-th lowest and highest by a stable sort: among equal values the
// first folded counts as the more extreme (First), or the last (Last).
void BySort(std::vector<double> values, int rank, double lowStart, double highStart, EnvelopeTies ties,
            double& low, double& high) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    if (ties == EnvelopeTies::Last) std::reverse(values.begin(), values.end());
    std::vector<double> up = values, down = values;
    std::stable_sort(up.begin(), up.end(), [](double a, double b) { return a < b; });
    std::stable_sort(down.begin(), down.end(), [](double a, double b) { return a > b; });
    const auto k = static_cast<std::size_t>(rank - 1);
    low = k < up.size() && up[k] < lowStart ? up[k] : lowStart;
    high = k < down.size() && down[k] > highStart ? down[k] : highStart;
}

TEST(EnvelopeFoldTest, RankedValuesMatchASortOfTheSameValues) {
    const struct {
        const char* what;
        int rank;
        EnvelopeTies ties;
        std::vector<double> values;
    } cases[] = {
        {"minimum and maximum", 1, EnvelopeTies::First, {3, -1, 4, 1, -5, 9, 2, 6}},
        {"one value", 1, EnvelopeTies::First, {0.25}},
        {"no value: the start values", 1, EnvelopeTies::First, {}},
        {"fifth of twelve", 5, EnvelopeTies::Last, {5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 11, 10}},
        {"fifth with equal values", 5, EnvelopeTies::Last, {2, 2, 1, 2, 3, 3, 1, 2, 2, 3}},
        {"fewer values than the rank", 5, EnvelopeTies::Last, {4, -2, 7}},
        {"rank above the count by one", 5, EnvelopeTies::Last, {1, 2, 3, 4}},
        {"zero and minus zero, first wins", 1, EnvelopeTies::First, {0.0, -0.0, 0.0, -0.0}},
        {"minus zero first, first wins", 1, EnvelopeTies::First, {-0.0, 0.0}},
        {"zero and minus zero, last wins", 5, EnvelopeTies::Last, {0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 1, -1}},
        {"zero and minus zero at rank 2", 2, EnvelopeTies::First, {-0.0, 0.0, 0.0, 1, -1}},
        {"NaN is never taken", 2, EnvelopeTies::Last, {kNaN, 3, kNaN, -3, 1}},
        {"values beyond the start values", 1, EnvelopeTies::First, {2e5, -2e6}},
        {"a value equal to a start value", 5, EnvelopeTies::Last, {1e10, -1e10, 1e10, 0, 0, 0, 0, 0}},
    };
    const double starts[][2] = {{100000, -1000000}, {1e10, -1e10}};
    for (const auto& c : cases)
        for (const auto& start : starts) {
            EnvelopeFold fold(c.rank, start[0], start[1], c.ties);
            for (const double v : c.values) fold.Add(v);
            double low = 0, high = 0;
            BySort(c.values, c.rank, start[0], start[1], c.ties, low, high);
            EXPECT_TRUE(Same(fold.Lower(), low)) << c.what << ": " << Show(fold.Lower()) << " vs " << Show(low);
            EXPECT_TRUE(Same(fold.Upper(), high)) << c.what << ": " << Show(fold.Upper()) << " vs " << Show(high);
        }
}

// The curves of several simulations folded class by class keep, per class, the
// least and the greatest value from the start values on.
TEST(EnvelopeFoldTest, CurvesFoldIntoTheEnvelopesOfEachClass) {
    const std::vector<std::vector<double>> curves = {{1, 5, -0.0}, {2, 4, 0.0}, {0, 6, -1}, {1.5, 4.5, 2}};
    std::vector<double> lower(4, 100000), upper(4, -100000);
    for (const auto& c : curves) FoldEnvelopes(lower, upper, c, 3);
    const std::vector<double> wantLower = {0, 4, -1, 100000}, wantUpper = {2, 6, 2, -100000};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_TRUE(Same(lower[r], wantLower[r])) << r;
        EXPECT_TRUE(Same(upper[r], wantUpper[r])) << r;
    }

    // Class by class as a fold of rank 1 keeps them: zeros of either sign,
    // NaN and infinities in every order.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {0.0, -0.0, nan, inf, -inf, 3, -0.0, 0.0};
    for (std::size_t a = 0; a < values.size(); ++a)
        for (std::size_t b = 0; b < values.size(); ++b) {
            std::vector<double> low = {values[a], 0.0}, high = {values[b], -0.0};
            const std::vector<double> sequence = {values[b], values[a], values[(a + b) % values.size()]};
            EnvelopeFold fold0(1, low[0], high[0]), fold1(1, low[1], high[1]);
            for (const double v : sequence) {
                FoldEnvelopes(low, high, {v, v}, 2);
                fold0.Add(v);
                fold1.Add(v);
            }
            EXPECT_TRUE(Same(low[0], fold0.Lower()) && Same(high[0], fold0.Upper())) << a << " " << b;
            EXPECT_TRUE(Same(low[1], fold1.Lower()) && Same(high[1], fold1.Upper())) << a << " " << b;
        }
}

}  // namespace
