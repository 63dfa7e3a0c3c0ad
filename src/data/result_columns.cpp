/*
 * Turns a State into the header line and the cell values of a result table, driven by the constant
 * table kColumns. ResultLayoutOf first reduces the state to flags, small predicates combine these
 * flags, and each kColumns entry holds one predicate for the header and one for the rows.
 * ResultHeaderLine walks the entries itself, while a writer of rows walks ResultColumns and
 * fetches each number through ResultValueAt. The texts also serve the other way round:
 * IsBivariateDoubleClusterHeader and PairLabel recognise written header lines by them, so a
 * changed blank or name changes what they match.
 */
#include "data/result_columns.h"

#include <vector>

#include "platform/pascal.h"
#include "state/state.h"

namespace {

using L = ResultLayout;
bool Always(const L&) { return true; }
// For texts that stand on the header line only. Their entries have width 0 and V::None, which no
// row asks for.
bool Never(const L&) { return false; }
bool NotBivariate(const L& l) { return !l.bivariateDoubleCluster; }
bool Bivariate(const L& l) { return l.bivariateDoubleCluster; }
bool CorrelationHeader(const L& l) { return !l.bivariateDoubleCluster && l.correlation; }
bool CorrelationRows(const L& l) { return l.correlation; }
// Excludes CorrelationHeader, as PatternRows excludes CorrelationRows, so the two L12 triples in
// kColumns do not appear together. They differ in decimals: 7 for the correlation, 6 for patterns.
bool PatternHeader(const L& l) { return !l.bivariateDoubleCluster && !l.correlation; }
bool PatternRows(const L& l) { return !l.correlation && !l.doubleCluster; }
bool TransformedHeader(const L& l) { return !l.bivariateDoubleCluster && l.transformed; }
// The rows must test the method, or ring rows would gain two numbers without a name. The header
// condition can leave it out because the ring texts of these columns are empty.
bool TransformedRows(const L& l) { return l.ripley && l.transformed; }
bool JoinedHeader(const L& l) { return l.joinedPlots && !l.bivariateDoubleCluster; }
bool JoinedBivariateHeader(const L& l) { return l.joinedPlots && l.bivariateDoubleCluster; }
bool JoinedRows(const L& l) { return l.joinedPlots && !l.subsample; }
// Needs points in pattern 1 because ResultValueAt divides by CountPattern1 for these columns.
bool FirstGRows(const L& l) { return l.ring && !l.subsample && !l.correlation && l.pattern1; }
// Builds on FirstGRows, so a g12 triple stands only after a g11 triple and both point counts are
// above zero.
bool SecondGRows(const L& l) { return FirstGRows(l) && !l.doubleCluster && l.pattern2; }

using V = ResultValue;
// The order of the entries is the order in the file, for header and rows alike. Header texts are
// joined without a separator, so the blanks inside them are their only spacing. In a row, 1.5 with
// width 10 and 7 decimals is "1.5000000" after one blank, then the gap.
const ResultColumn kColumns[] = {
    // circle header      ring header        w   d  gap    value       header             rows
    {"   L11(r)",         "   O11(r)",        10, 7, " ",   V::Uni,     NotBivariate,      Always},
    {"     E11-",         "     E11-",        10, 7, "  ",  V::E1,      NotBivariate,      Always},
    {"        E11+",      "        E11+",     10, 7, " ",   V::E2,      NotBivariate,      Always},
    {"   L22(r)",         "   O22(r)",         0, 0, "",    V::None,    Bivariate,         Never},
    {"     E22-",         "     E22-",         0, 0, "",    V::None,    Bivariate,         Never},
    {"        E22+   ",   "        E22+  ",    0, 0, "",    V::None,    Bivariate,         Never},
    {"        L12(r)",    "        O12(r)",   10, 7, " ",   V::Bi,      CorrelationHeader, CorrelationRows},
    {"      E12-",        "      E12-",       10, 7, "  ",  V::E3,      CorrelationHeader, CorrelationRows},
    {"         E12+",     "         E12+",    10, 7, " ",   V::E4,      CorrelationHeader, CorrelationRows},
    {"        L12(r)",    "        O12(r)",   10, 6, "  ",  V::Bi,      PatternHeader,     PatternRows},
    {"      E12-",        "      E12-",       10, 6, "   ", V::E3,      PatternHeader,     PatternRows},
    {"         E12+",     "         E12+",    10, 6, "  ",  V::E4,      PatternHeader,     PatternRows},
    {"       L11trans",   "",                 10, 6, "  ",  V::Trans11, TransformedHeader, TransformedRows},
    {"   L12trans ",      "",                 10, 6, "  ",  V::Trans12, TransformedHeader, TransformedRows},
    {"        L11min",    "        g11min",   10, 6, "  ",  V::Min11,   JoinedHeader,      JoinedRows},
    {"     L11max",       "      g11max",     10, 6, "  ",  V::Max11,   JoinedHeader,      JoinedRows},
    {"       L12min",     "      g12min",     10, 6, "  ",  V::Min12,   JoinedHeader,      JoinedRows},
    {"      L12max",      "      g12max",     10, 6, "",    V::Max12,   JoinedHeader,      JoinedRows},
    {"       L22min",     "       g22min",     0, 0, "",    V::None,    JoinedBivariateHeader, Never},
    {"    L22max",        "    g22max",        0, 0, "",    V::None,    JoinedBivariateHeader, Never},
    {"",                  "        g11(r)",   10, 6, "  ",  V::G11,     NotBivariate,      FirstGRows},
    {"",                  "      E11-",       10, 6, "  ",  V::GE1,     NotBivariate,      FirstGRows},
    {"",                  "        E11+",     10, 6, "  ",  V::GE2,     NotBivariate,      FirstGRows},
    {"",                  "        g12(r)",   10, 6, "  ",  V::G12,     NotBivariate,      SecondGRows},
    {"",                  "      E12-",       10, 6, "  ",  V::GE3,     NotBivariate,      SecondGRows},
    {"",                  "        E12+",     10, 6, "  ",  V::GE4,     NotBivariate,      SecondGRows},
};

// In each line the fourth label must begin at index 47, where PairLabel cuts it out. The button of
// a difference names the subtracted curve first: "L12 - L11" belongs to RadioButtonRL1112.
const PairColumns kPairs[] = {
    {"L12", " Scale r r   L11(r),    E11-,       E11+,      L12(r),    E12-,       E12+", "RadioButtonRL12"},
    {"L21", " Scale r r   L22(r),    E22-,       E22+,      L21(r),    E21-,       E21+", "RadioButtonRL21"},
    {"L12 - L11", " Scale r r   L11,       E11,        E11+,      L12-L11,   E12-E11-,   E12-E11+", "RadioButtonRL1112"},
    {"L21 - L11", " Scale r r   L11,       E11,        E11+,      L21-L11,   E21-E11-,   E21-E11+", "RadioButtonRL1121"},
    {"L22 - L11", " Scale r r   L11,       E11,        E11+,      L22-L11,   E22-E11-,   E22-E11+", "RadioButtonRL1122"},
    {"L12 - L21", " Scale r r   L12,       E12,        E12+,      L12-L21,   E12-E21-,   E12-E21+", "RadioButtonRL2112"},
    {"L21 - L22", " Scale r r   L22,       E22,        E22+,      L21-L22,   E21-E22-,   E21-E22+", "RadioButtonRL2221"},
    {"L12 - L22", " Scale r r   L22,       E22,        E22+,      L12-L22,   E12-E22-,   E12-E22+", "RadioButtonRL2212"},
    {"L11 - L22", " Scale r r   L22,       E22,        E22+,      L11-L22,   E11-E22-,   E11-E22+", "RadioButtonRL2211"},
    {"L21 - L12", " Scale r r   L21,       E21,        E21+,      L21-L12,   E21-E12-,   E21-E12+", "RadioButtonRL1221"},
};

// An index outside the array reads as 0, so a curve that is empty or shorter than the table gives
// zeros. The test for a negative index must come before the cast to an unsigned type.
template <class T> double At(const std::vector<T>& a, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < a.size() ? static_cast<double>(a[i]) : 0.0;
}

}  // namespace

// Names are compared exactly: an unknown method leaves ripley and ring both false, and
// ResultHeaderLine then returns an empty text. DoubleClusterBivariate counts only together with
// "cluster22".
ResultLayout ResultLayoutOf(const State& st) {
    ResultLayout l;
    l.ripley = st.MethodName == "Ripley";
    l.ring = st.MethodName == "V-B";
    l.correlation = st.AnalysisMode == "corr";
    l.subsample = st.NullModel == "subsample";
    l.doubleCluster = st.NullModel == "cluster22";
    l.bivariateDoubleCluster = l.doubleCluster && st.DoubleClusterBivariate;
    l.joinedPlots = st.CombineReplicates;
    l.transformed = st.BiasScale > 0;
    l.pattern1 = st.CountPattern1 > 0;
    l.pattern2 = st.CountPattern2 > 0;
    return l;
}

std::span<const ResultColumn> ResultColumns() { return kColumns; }

std::string ResultHeaderLine(const ResultLayout& layout) {
    if (!layout.ripley && !layout.ring) return "";
    std::string line = kColumnHeaderStart;
    for (const ResultColumn& c : kColumns)
        if (c.inHeader(layout)) line += layout.ripley ? c.ripleyHeader : c.ringHeader;
    return line + "\n";
}

double ResultValueAt(const State& st, ResultValue value, int r, bool tested) {
    // With tested false the envelope arrays are not read, so whatever they hold cannot reach the
    // table.
    const auto env = [&](const std::vector<double>& a) { return tested ? At(a, r) : 0.0; };
    // With StudyArea 10000 and CountPattern1 200 the factor is 50, so 0.02 becomes 1. The count
    // must not be zero; for table rows FirstGRows and SecondGRows see to that.
    const auto perPoint1 = [&](double v) { return v * (st.StudyArea / st.CountPattern1); };
    const auto perPoint2 = [&](double v) { return v * (st.StudyArea / st.CountPattern2); };
    switch (value) {
    case V::None: return 0.0;
    case V::Uni: return At(st.ResultUni, r);
    case V::E1: return env(st.EnvelopeArray1);
    case V::E2: return env(st.EnvelopeArray2);
    case V::Bi: return At(st.ResultBi, r);
    case V::E3: return env(st.EnvelopeArray3);
    case V::E4: return env(st.EnvelopeArray4);
    case V::Trans11: return At(st.Stat11Trans, r);
    case V::Trans12: return At(st.Stat12Trans, r);
    case V::Min11: return At(st.ReplicateMin11, r);
    case V::Max11: return At(st.ReplicateMax11, r);
    case V::Min12: return At(st.ReplicateMin12, r);
    case V::Max12: return At(st.ReplicateMax12, r);
    case V::G11: return perPoint1(At(st.ResultUni, r));
    case V::GE1: return perPoint1(env(st.EnvelopeArray1));
    case V::GE2: return perPoint1(env(st.EnvelopeArray2));
    case V::G12: return perPoint2(At(st.ResultBi, r));
    case V::GE3: return perPoint2(env(st.EnvelopeArray3));
    case V::GE4: return perPoint2(env(st.EnvelopeArray4));
    }
    return 0.0;
}

// Takes the first column that such a run names, "   L22(r)" or "   O22(r)", and tests whether the
// line starts with it; both are tried because the method is not known here. The blank added after
// the name matters: the pair line of "L21" also begins " Scale r r   L22(r)" but goes on with a
// comma, so it is not mistaken for this header.
bool IsBivariateDoubleClusterHeader(const std::string& line) {
    ResultLayout bivariate;
    bivariate.doubleCluster = bivariate.bivariateDoubleCluster = true;
    for (const ResultColumn& c : kColumns) {
        if (!c.inHeader(bivariate)) continue;
        // The first column's name and the blanks after it.
        for (const char* name : {c.ripleyHeader, c.ringHeader})
            if (line.rfind(std::string(kColumnHeaderStart) + name + " ", 0) == 0) return true;
        // Reached after the first named column, so the later names take no part in the decision.
        return false;
    }
    return false;
}

std::span<const PairColumns> PairLines() { return kPairs; }

// Column 48 is index 47. The line of "L12 - L11" yields "L12-L11"; the line of "L12" yields
// "L12(r),", its comma being the seventh character. A shorter line has no fourth label, and the
// size test also keeps substr from throwing.
std::string PairLabel(const std::string& line) { return line.size() < 48 ? "" : TrimBlanks(line.substr(47, 7)); }
