/*
 * Reads a result file's text back into a ResultFileSettings record, going strictly forward, and
 * throws FileError with a line number at the first line it cannot accept. ReadResultFileSettings
 * loads the file into a Lines cursor and hands that cursor to one parser after another, each
 * taking its own lines and filling its part of the record. The order of the calls matters twice
 * over: the cursor does not step back, and later parsers branch on analysisMode, methodName,
 * dataMode and dataFormat set by earlier ones. Optional lines are tested with Peek before they are
 * taken, while required ones go through Next, which fails at the end of the file.
 */
#include "data/result_file_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "data/result_columns.h"
#include "platform/errors.h"
#include "platform/pascal.h"

namespace {

// A string shorter than the prefix compares unequal and gives false, so lines of any length, even
// empty ones, can be tested without a length check.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The lines of the file, one entry per line, without line ends.
class Lines {
public:
    // Loads the whole file at once. Binary mode keeps "\r\n" as it stands, so the "\r" is cut here
    // and both kinds of line end give the same lines. A line end at the very end of the file adds
    // no empty line: "a\nb\n" gives two entries, as "a\nb" does.
    explicit Lines(const std::string& fileName) : name_(fileName) {
        std::ifstream in(fileName, std::ios::binary);
        if (!in) throw FileError(fileName, 0, "cannot be opened");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DropByteOrderMark(text);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(line);
            start = end + 1;
        }
    }
    bool AtEnd() const { return next_ >= lines_.size(); }
    // The line number (from 1) of the next line.
    int Number() const { return static_cast<int>(next_) + 1; }
    // Past the end this gives an empty string instead of failing, so tests for optional lines and
    // loops over StartsWith simply turn false there. A blank line looks the same; where the
    // difference matters, callers ask AtEnd.
    const std::string& Peek() const {
        static const std::string empty;
        return AtEnd() ? empty : lines_[next_];
    }
    // The next line; `what` names it when the file ends before it.
    const std::string& Next(const std::string& what) {
        // At the end of the file Number() is one past the last line, so the message points to
        // where the absent line would stand.
        if (AtEnd()) throw FileError(name_, Number(), "the file ends where " + what + " was expected");
        return lines_[next_++];
    }
    // Takes the line number from the caller, because by the time a parser finds an error the
    // cursor has usually moved on. The parsers therefore store Number() before they call Next.
    // Since this does not return, code after a failed check may rely on the check.
    [[noreturn]] void Fail(int line, const std::string& what) const { throw FileError(name_, line, what); }

private:
    std::string name_;
    std::vector<std::string> lines_;
    // Index from 0 of the line to be taken next. Next throws before raising it past lines_.size(),
    // and lines_ does not change after construction, so references given out by Peek and Next stay
    // valid as the cursor moves.
    std::size_t next_ = 0;
};

// A number in a padded field: blanks trimmed, "." or "," as decimal separator.
bool ToReal(const std::string& text, double& v) {
    std::string s = TrimBlanks(text);
    for (char& c : s)
        if (c == ',') c = '.';
    // Needed because strtod on an empty string stops at its end and would pass the test below as
    // the number 0.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    // The whole field must be used up, so "12a" is refused, and so is "1,234.5", which has become
    // "1.234.5". strtod also accepts words such as "inf" and "nan"; isfinite rejects those. On
    // failure v may already have been overwritten.
    return *end == 0 && errno != ERANGE && std::isfinite(v);
}

// Whole numbers only: "12.0" leaves ".0" unread and is refused. Unlike ToReal, v keeps its former
// value when the result is false.
bool ToInt(const std::string& text, int& v) {
    const std::string s = TrimBlanks(text);
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long x = std::strtoll(s.c_str(), &end, 10);
    // The range is symmetric, so -2147483648 is refused although an int could hold it, and
    // negating an accepted value cannot overflow. The test on long long comes before the narrowing
    // cast.
    if (*end != 0 || errno == ERANGE || x < -2147483647LL || x > 2147483647LL) return false;
    v = static_cast<int>(x);
    return true;
}

// Ties number conversion to one line of the file, so that a bad field is reported with its line,
// what was expected and what was found. It holds a reference to the Lines object and must not
// outlive it.
struct Field {
    const Lines& lines;
    int line;
    double Real(const std::string& text, const std::string& what) const {
        double v = 0;
        if (!ToReal(text, v)) lines.Fail(line, "expected " + what + ", found " + QuoteShort(TrimBlanks(text)));
        return v;
    }
    int Int(const std::string& text, const std::string& what) const {
        int v = 0;
        if (!ToInt(text, v)) lines.Fail(line, "expected " + what + ", found " + QuoteShort(TrimBlanks(text)));
        return v;
    }
};

// The words of a text split at blanks and at the given separators.
std::vector<std::string> Words(const std::string& s, const std::string& separators = " ") {
    std::vector<std::string> out;
    std::string w;
    for (char c : s) {
        // Blanks and tabs split whatever separators are given, and a run of them yields no empty
        // word: with "*", both "3*0.5" and "3 * 0.5" give "3" and "0.5". A value left out between
        // two stars therefore shifts the later ones forward instead of showing up as empty.
        if (c == ' ' || c == '\t' || separators.find(c) != std::string::npos) {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// A file name taken from the file: folders at either separator removed.
std::string PlainName(const std::string& s) { return StripFolder(TrimBlanks(s)); }

bool IsClusterKeyword(const std::string& k) {
    return k == "cluster1" || k == "cluster2" || k == "cluster12" || k == "cluster21" || k == "cluster22" ||
           k == "cluster11";
}

// The names accepted as the first word after "Test Model= ". "quorbeltogether" is not among them,
// because ParseH3 accepts it separately and turns it into "quorbel" and a flag.
bool IsNullModelKeyword(const std::string& k) {
    for (const char* known : {"1random", "2random", "12random", "move", "subsample", "2randomlabeling", "permutation",
                              "clusterP12", "quorbel", "ferolt"})
        if (k == known) return true;
    return IsClusterKeyword(k);
}

// Sigma and 100 * roh go into fields whose numbers hold a whole part of 32 bits.
constexpr double kLargestClusterParameter = 1e8;

// Fills the method name, the number of simulations and the ring width. ParseRows later needs
// methodName to know the distance of the first table row.
void ParseH2(ResultFileSettings& s, Lines& in) {
    const int n = in.Number();
    const std::string line = in.Next("the method line");
    const Field f{in, n};
    if (s.analysisMode == "corr") {
        // A correlation file has just the count before "replicates", as in "99 replicates". If the
        // word is absent, the whole line is taken as the number and normally fails in the
        // conversion.
        s.simulationText = TrimBlanks(line.substr(0, line.find("replicates")));
        s.simulationCount = f.Int(s.simulationText, "the number of simulations");
        return;
    }
    const std::string ring = "Method Vardell-Brantor (ring) with ";
    const std::string circle = "Method Ripley (circle) with ";
    std::string rest;
    if (StartsWith(line, ring)) {
        s.methodName = "V-B";
        rest = line.substr(ring.size());
    } else if (StartsWith(line, circle)) {
        s.methodName = "Ripley";
        rest = line.substr(circle.size());
    } else {
        in.Fail(n, "expected the method line \"Method Vardell-Brantor (ring) with ...\" or \"Method Ripley "
                   "(circle) with ...\"");
    }
    const std::vector<std::string> words = Words(rest);
    // The count is kept both as written and as a number. An empty rest gives an empty text, which
    // f.Int then reports as an error.
    s.simulationText = words.empty() ? std::string() : words[0];
    s.simulationCount = f.Int(s.simulationText, "the number of simulations");
    if (s.simulationCount < 0) in.Fail(n, "the number of simulations is negative");
    s.fifthEnvelopes = Contains(line, "5th lowest and highest values");
    if (s.methodName != "V-B") return;
    const std::string key = ", ring width =";
    const std::size_t p = line.find(key);
    // The ring width is optional: without the key the record keeps its initial width and
    // hasRingWidth is not set.
    if (p == std::string::npos) return;
    s.hasRingWidth = true;
    std::string w = line.substr(p + key.size());
    const std::size_t fifth = w.find("5th");
    // The remark on the 5th values may follow the width on the same line. Cutting it off leaves a
    // plain number: " 3 5th lowest" becomes " 3 ", which reads as 3.
    if (fifth != std::string::npos) w = w.substr(0, fifth);
    s.ringWidth = f.Int(w, "the ring width");
    // A width of 0 or less is raised to 1 rather than refused.
    if (s.ringWidth < 1) s.ringWidth = 1;
}

// Hard-core tail: " hardcoreN * R * E ..." (cluster keywords write "*E").
void ParseHardCore(ResultFileSettings& s, const std::string& text, const Field& f) {
    // Does nothing when the text has no hard core, so callers may pass a tail without one.
    // Otherwise the digits directly after the word give the mode, and the remaining words are read
    // by position.
    const std::size_t p = text.find("hardcore");
    if (p == std::string::npos) return;
    std::string rest = text.substr(p + 8);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    // "hardcore" without digits passes an empty text and fails here. For "hardcore12 * 3 * 1 * 4 *
    // 2 * 0.5" the mode is 12 and v holds the five words 3, 1, 4, 2 and 0.5.
    s.hardCoreMode = f.Int(rest.substr(0, digits), "the hard-core mode (1, 2 or 12)");
    const std::vector<std::string> v = Words(rest.substr(digits), "*");
    // Stores parameter i both as written and as a number. The slots of hardCoreText are fixed by
    // meaning and not by position in the line: radius and exponent of pattern 1 in 0 and 1, those
    // of pattern 2 in 2 and 3, the exponent between them in 4. In mode 2 the first word thus goes
    // to slot 2.
    const auto take = [&](std::size_t i, const char* what, double& value, std::string& text) {
        if (i >= v.size()) f.lines.Fail(f.line, std::string("expected ") + what + " of the hard core");
        text = v[i];
        value = f.Real(v[i], what);
    };
    switch (s.hardCoreMode) {
    case 1:
        take(0, "the hard-core radius of pattern 1", s.hardCoreRadius1, s.hardCoreText[0]);
        take(1, "the hard-core exponent of pattern 1", s.hardCoreExponent1, s.hardCoreText[1]);
        break;
    case 2:
        take(0, "the hard-core radius of pattern 2", s.hardCoreRadius2, s.hardCoreText[2]);
        take(1, "the hard-core exponent of pattern 2", s.hardCoreExponent2, s.hardCoreText[3]);
        break;
    case 12:
        take(0, "the hard-core radius of pattern 1", s.hardCoreRadius1, s.hardCoreText[0]);
        take(1, "the hard-core exponent of pattern 1", s.hardCoreExponent1, s.hardCoreText[1]);
        take(2, "the hard-core radius of pattern 2", s.hardCoreRadius2, s.hardCoreText[2]);
        take(3, "the hard-core exponent of pattern 2", s.hardCoreExponent2, s.hardCoreText[3]);
        take(4, "the hard-core exponent between the patterns", s.hardCoreExponent12, s.hardCoreText[4]);
        break;
    default: f.lines.Fail(f.line, "expected the hard-core mode 1, 2 or 12");
    }
}

// Objects of real shape: "<mode>shape  file1 file2 * max1 max2 nb  edge[margin]  ** approx[  **  usecat]".
void ParseShape(ResultFileSettings& s, const std::string& r, const Field& f) {
    // Must look at the full text, since the part after the second "**", where this word stands, is
    // cut off further down.
    s.useCategories = Contains(r, "usecat");
    std::size_t p = std::string::npos;
    // "12shape" has to be tried first, because it contains "2shape" and would otherwise be taken
    // for that mode.
    for (const char* mode : {"12shape", "1shape", "2shape"}) {
        p = r.find(mode);
        if (p != std::string::npos) {
            s.shapeMode = mode;
            break;
        }
    }
    if (p == std::string::npos) return;
    s.hasShape = true;
    std::string after = r.substr(p + s.shapeMode.size());
    // Removes exactly two blanks, not all of them. A blank that is left means that the first file
    // name is empty: "2shape   b.pa2 *" leaves " b.pa2 ", so first is empty and the name lands in
    // second.
    if (StartsWith(after, "  ")) after = after.substr(2);
    const std::size_t star = after.find('*');
    if (star == std::string::npos) f.lines.Fail(f.line, "expected \"*\" after the object file names");
    const std::string names = after.substr(0, star);
    const std::size_t blank = names.find(' ');
    const std::string first = blank == std::string::npos ? names : names.substr(0, blank);
    std::string second = blank == std::string::npos ? std::string() : names.substr(blank);
    std::string squeezed;
    for (char c : second)
        if (c != ' ') squeezed += c;
    const auto ext = [](const std::string& n) {
        const std::size_t d = n.rfind('.');
        return d == std::string::npos ? std::string() : n.substr(d + 1);
    };
    // The extension, not the position, decides where the first name goes, so a lone ".pa2" file
    // standing first is still stored for pattern 2. The comparison is case-sensitive.
    if (!first.empty() && ext(first) == "pa1") s.shapeFile1 = PlainName(first);
    if (!first.empty() && ext(first) == "pa2") s.shapeFile2 = PlainName(first);
    // A second name replaces whatever the first one put into shapeFile2, and clears it when its
    // extension is not "pa2".
    if (!squeezed.empty()) s.shapeFile2 = ext(squeezed) == "pa2" ? PlainName(squeezed) : std::string();

    const std::string tail = after.substr(star + 1);
    const std::size_t dd = tail.find("**");
    if (dd == std::string::npos) f.lines.Fail(f.line, "expected \"**\" before the shape approximation");
    // For " 30 25 8  smaller5  " this gives 30, 25, 8 and "smaller5": two sizes, the neighbourhood
    // and the edge correction with its margin.
    const std::vector<std::string> w = Words(tail.substr(0, dd));
    if (w.size() < 4) f.lines.Fail(f.line, "expected the object sizes, the neighbourhood and the edge correction");
    s.maxPatchText1 = w[0];
    s.maxPatchText2 = w[1];
    // Sizes above 2000 are lowered to 2000, while the texts stored above keep the number as
    // written: "5000" gives the text "5000" and the value 2000.
    s.maxPatch1 = std::min(f.Int(w[0], "the largest object of pattern 1"), 2000);
    s.maxPatch2 = std::min(f.Int(w[1], "the largest object of pattern 2"), 2000);
    int nb = 0;
    // Any other value, or a word that is not a number, is passed over without an error and leaves
    // the record's neighbourhood as it was.
    if (ToInt(w[2], nb) && (nb == 4 || nb == 8 || nb == 12)) s.neighbourhood = nb;
    const std::string& edge = w[3];
    if (StartsWith(edge, "none")) s.edgeCorrection = "none";
    else if (StartsWith(edge, "torus")) s.edgeCorrection = "torus";
    else if (StartsWith(edge, "smaller")) {
        s.edgeCorrection = "smaller";
        // The margin may be joined to the word or stand apart: "smaller5" and "smaller 5" both
        // give "5".
        s.objectMarginText = edge.size() > 7 ? edge.substr(7) : (w.size() > 4 ? w[4] : std::string());
        // Called for its check alone: the margin is kept as text, but one that is absent or not a
        // whole number stops the reading here.
        f.Int(s.objectMarginText, "the margin of the edge correction \"smaller\"");
    }
    std::string approx = tail.substr(dd + 2);
    // Cuts off the optional part after a second "**", so that only the approximation number is
    // left to convert.
    const std::size_t dd2 = approx.find("**");
    if (dd2 != std::string::npos) approx = approx.substr(0, dd2);
    s.approximation = f.Int(approx, "the shape approximation");
}

void ParseH3(ResultFileSettings& s, Lines& in) {
    const int n = in.Number();
    const std::string line = in.Next("the null-model line");
    const Field f{in, n};
    const std::string head = "Test Model= ";
    if (!StartsWith(line, head)) in.Fail(n, "expected the null-model line \"Test Model= ...\"");
    const std::string r = line.substr(head.size());
    const std::size_t blank = r.find(' ');
    std::string k = blank == std::string::npos ? r : r.substr(0, blank);
    // An empty keyword is accepted and stored as such; an unknown one is refused, since the form
    // of the rest of the line depends on it.
    if (!k.empty() && !IsNullModelKeyword(k) && k != "quorbeltogether")
        in.Fail(n, "unknown null-model keyword " + QuoteShort(k));
    std::string rest = blank == std::string::npos ? std::string() : r.substr(blank);
    if (k == "quorbeltogether") {
        k = "quorbel";
        s.quorbelTogether = true;
    }
    s.keyword = k;
    if (k == "ferolt") {
        s.feroltText = TrimBlanks(rest);
        s.feroltExponent = f.Real(s.feroltText, "the exponent of \"ferolt\"");
        return;
    }
    if (IsClusterKeyword(k)) {
        const std::size_t hc = rest.find("hardcore");
        // The parameters end where the hard-core tail begins. Without a tail hc is npos, and
        // substr then takes the rest of the line.
        const std::vector<std::string> v = Words(rest.substr(0, hc), "*");
        // Two parameters for cluster1 and cluster2, four for cluster11 and cluster22, six for
        // cluster12 and cluster21. The count must match exactly, because the values are assigned
        // by position below.
        const std::size_t want = k == "cluster1" || k == "cluster2" ? 2 : k == "cluster22" || k == "cluster11" ? 4 : 6;
        if (v.size() != want)
            in.Fail(n, "expected " + std::to_string(want) + " parameters after \"" + k + "\", found " +
                           std::to_string(v.size()));
        std::vector<double> x;
        for (const std::string& w : v) {
            x.push_back(f.Real(w, "a parameter of the cluster process"));
            // The factor 100 is applied to all parameters alike, so the largest magnitude accepted
            // is 1000000.
            if (std::fabs(x.back()) * 100 > kLargestClusterParameter)
                in.Fail(n, "the cluster parameter " + QuoteShort(w) + " is too large");
        }
        // In all forms the sigmas fill the first half of the list and the rohs the second half.
        // With four values, x[0] and x[1] are sigmas and x[2] and x[3] rohs; with six, the rohs
        // start at x[3].
        s.clusterSigma = x[0];
        if (want == 2) {
            s.clusterRoh = x[1];
        } else if (want == 4) {
            s.uniDoubleSigma1 = x[1];
            s.clusterRoh = x[2];
            s.uniDoubleRoh1 = x[3];
        } else if (k == "cluster12") {
            s.clusterSigma1 = x[1], s.clusterSigma2 = x[2];
            s.clusterRoh = x[3], s.clusterRoh1 = x[4], s.clusterRoh2 = x[5];
        } else {
            s.doubleClusterSigma = x[1], s.cluster21Sigma3 = x[2];
            s.clusterRoh = x[3], s.doubleClusterRoh = x[4], s.cluster21Roh3 = x[5];
        }
        if (hc != std::string::npos) ParseHardCore(s, rest.substr(hc), f);
        return;
    }
    // Tested before the shape, so a line that holds both words is read as a hard core and its
    // shape part is ignored.
    if (Contains(rest, "hardcore")) {
        ParseHardCore(s, rest, f);
        return;
    }
    if (Contains(rest, "shape")) ParseShape(s, rest, f);
}

void ParseH4(ResultFileSettings& s, Lines& in) {
    const int n = in.Number();
    const std::string line = in.Next("the intensity line");
    const Field f{in, n};
    // Reads the pattern number behind a fixed phrase. Both callers have already matched a line
    // start that contains the phrase, so find succeeds. A missing number becomes 0 and is refused
    // with the other wrong values.
    const auto pattern = [&](const std::string& after) {
        const std::size_t p = line.find(after);
        const std::vector<std::string> w = Words(line.substr(p + after.size()));
        const int v = w.empty() ? 0 : f.Int(w[0], "the pattern 1, 2 or 12");
        if (v != 1 && v != 2 && v != 12) in.Fail(n, "expected the pattern 1, 2 or 12");
        return v;
    };
    if (StartsWith(line, "Inhomogeneous")) {
        const std::string key = "intensity in file ";
        const std::size_t p = line.find(key);
        if (p == std::string::npos) in.Fail(n, "expected the intensity file after \"intensity in file\"");
        s.intensity = ResultFileSettings::kInhomogeneous;
        s.intensityFileName = PlainName(line.substr(p + key.size()));
    } else if (StartsWith(line, "the null model used for the first-order density of pattern ")) {
        s.intensity = ResultFileSettings::kFromFile;
        s.intensityPattern = pattern("density of pattern ");
        const std::size_t p = line.find(" the file ");
        if (p == std::string::npos) in.Fail(n, "expected the intensity file after \"the file\"");
        // Skips the 10 characters of " the file ", both blanks included.
        s.intensityFileName = PlainName(line.substr(p + 10));
    } else if (StartsWith(line, "the null model used the first-order density of pattern ")) {
        s.intensity = ResultFileSettings::kAtRadius;
        s.intensityPattern = pattern("density of pattern ");
        s.kernel = Contains(line, "Epanecnikov");
        const std::size_t p = line.find("radius");
        if (p == std::string::npos) in.Fail(n, "expected \"at radius\" and the radius");
        const std::vector<std::string> w = Words(line.substr(p + 6));
        s.homRadiusText = w.empty() ? std::string() : w[0];
        s.homRadius = f.Int(s.homRadiusText, "the radius of the intensity estimate");
    } else if (!StartsWith(line, "the null")) {
        // Other lines that begin with "the null" are accepted and leave the intensity settings at
        // their initial values.
        in.Fail(n, "expected the intensity line (\"the null ...\" or \"Inhomogeneous ...\")");
    }
    // Further pattern lines of a heterogeneous model carry nothing more.
    while (StartsWith(in.Peek(), "the null model used")) in.Next("an intensity line");
}

// Reads the codes of both patterns and of the mask. The codes of pattern 1 stand at the end of the
// grid line, which ParseH11 has already taken and passes in as `first`; the other lines are taken
// from the cursor, up to and including one empty line.
void ParseCodes(ResultFileSettings& s, Lines& in, const std::string& first, int firstNumber) {
    s.hasCodes = true;
    const std::string heads[2] = {"pattern 1 was coded with numbers ", "pattern 2 was coded with numbers "};
    std::string lines[2];
    // in.Number() is read here, before the Next below, and so is the line number of pattern 2.
    int numbers[2] = {firstNumber, in.Number()};
    const std::size_t p = first.find(heads[0]);
    if (p == std::string::npos) in.Fail(firstNumber, "expected \"" + heads[0] + "\" and the codes of pattern 1");
    lines[0] = first.substr(p);
    lines[1] = in.Next("the codes of pattern 2");
    if (!StartsWith(lines[1], heads[1])) in.Fail(numbers[1], "expected \"" + heads[1] + "\" and the codes of pattern 2");
    for (int k = 0; k < 2; ++k) {
        const Field f{in, numbers[k]};
        // The heads are 33 characters long, so this keeps their last blank. Without stars the
        // codes stand in fields two wide, and that blank belongs to the first: " 1 2 3 4" splits
        // into " 1", " 2", " 3" and " 4".
        const std::string codes = lines[k].substr(32);
        std::vector<std::string> fields;
        if (codes.find('*') == std::string::npos) {
            // Gives four fields even for a short line, the absent ones empty. An empty fourth is
            // filled in below, while an empty one among the first three fails in the conversion.
            for (int i = 0; i < 4; ++i) fields.push_back(codes.size() > 2u * i ? codes.substr(2 * i, 2) : "");
        } else {
            std::size_t start = 0;
            for (;;) {
                const std::size_t star = codes.find('*', start);
                fields.push_back(TrimBlanks(codes.substr(start, star == std::string::npos ? std::string::npos : star - start)));
                if (star == std::string::npos) break;
                start = star + 1;
            }
        }
        if (fields.size() < 3 || fields.size() > 4) in.Fail(numbers[k], "expected four codes separated by \"*\"");
        // A missing or empty fourth code repeats the third: "1*2*3" and "1*2*3*" both give 1, 2,
        // 3, 3.
        if (fields.size() == 3 || TrimBlanks(fields[3]).empty()) fields.resize(3), fields.push_back(fields[2]);
        for (int i = 0; i < 4; ++i) {
            s.patternCodeText[k][i] = TrimBlanks(fields[i]);
            s.patternCode[k][i] = f.Int(fields[i], "a pattern code");
        }
        // A code of 0 takes the last non-zero code of its pattern.
        int last = 0;
        // The codes 1, 2, 0, 0 become 1, 2, 2, 2, and 0, 3, 0, 0 become 3, 3, 3, 3. If all four
        // are 0 they stay 0. patternCodeText keeps the codes as they were before this step.
        for (int i = 0; i < 4; ++i)
            if (s.patternCode[k][i] != 0) last = s.patternCode[k][i];
        for (int i = 0; i < 4; ++i)
            if (s.patternCode[k][i] == 0) s.patternCode[k][i] = last;
    }
    const int mn = in.Number();
    const std::string mask = in.Next("the mask codes");
    const std::string head = "the mask was coded with numbers  ";
    if (!StartsWith(mask, head)) in.Fail(mn, "expected \"the mask was coded with numbers\" and four codes");
    const std::vector<std::string> w = Words(mask.substr(head.size()));
    if (w.size() < 3 || w.size() > 4) in.Fail(mn, "expected four mask codes");
    const Field f{in, mn};
    for (int i = 0; i < 3; ++i) s.maskCode[i] = f.Int(w[i], "a mask code");
    // As with the patterns, a missing fourth code repeats the third, but zeros in the mask codes
    // are left alone.
    s.maskCode[3] = w.size() == 4 ? f.Int(w[3], "a mask code") : s.maskCode[2];
    const int en = in.Number();
    if (!TrimBlanks(in.Next("the empty line after the codes")).empty())
        in.Fail(en, "expected the empty line after the mask codes");
}

// Relies on dataFormat and dataMode from the data-mode line. A list file gives its cell size here;
// the "standard" mode, which has the matrix format, gives its codes instead.
void ParseH11(ResultFileSettings& s, Lines& in) {
    const int n = in.Number();
    const std::string line = in.Next("the grid line");
    const Field f{in, n};
    s.alternativeCircle = Contains(line, "alternative");
    if (s.dataFormat == "list") {
        const std::string key = "cell-size =";
        const std::size_t p = line.find(key);
        const std::size_t u = line.find("units");
        if (!StartsWith(line, " x-grid-size=") || p == std::string::npos || u == std::string::npos || u < p)
            in.Fail(n, "expected \" x-grid-size= ... cell-size = ... units\"");
        // Takes the text between the key and "units", so "cell-size = 5 units" gives "5". The
        // check above makes sure that "units" comes after the key, which keeps the length from
        // wrapping around.
        s.cellSizeText = TrimBlanks(line.substr(p + key.size(), u - p - key.size()));
        s.cellSize = f.Real(s.cellSizeText, "the cell size");
        if (!(s.cellSize > 0)) in.Fail(n, "the cell size is not above 0");
        s.hasCellSize = true;
    }
    if (s.dataMode == "standard") ParseCodes(s, in, line, n);
}

// "   7 r r  ..." : the distance of a table row, false for a line that is not one.
bool RowDistance(const std::string& line, int& r) {
    const std::vector<std::string> w = Words(line);
    return !w.empty() && ToInt(w[0], r);
}

// Takes rows until a blank line, the end of the file or a line that does not begin with a whole
// number; that line stays in the cursor for the caller.
void ParseRows(ResultFileSettings& s, Lines& in) {
    // The table starts at distance 1 for a point-pattern analysis with the Ripley method, and at 0
    // otherwise.
    const int r0 = s.analysisMode == "pp" && s.methodName == "Ripley" ? 1 : 0;
    std::size_t fields = 0;
    while (!in.AtEnd()) {
        int r = 0;
        const std::string& line = in.Peek();
        if (TrimBlanks(line).empty() || !RowDistance(line, r)) break;
        const int n = in.Number();
        in.Next("a table row");
        const std::vector<std::string> w = Words(line);
        // Distances must rise by 1 without gaps, so the index into rowValues gives the distance:
        // row i belongs to r0 + i.
        if (r != r0 + s.rowCount)
            in.Fail(n, "expected the row of distance " + std::to_string(r0 + s.rowCount) + ", found " + std::to_string(r));
        // The first row sets the width for the whole table. At least 6 words are required, which
        // leaves 3 or more values after the leading three are skipped.
        if (s.rowCount == 0) fields = w.size();
        if (w.size() != fields || w.size() < 6)
            in.Fail(n, "the row has " + std::to_string(w.size()) + " fields where the first row has " +
                           std::to_string(fields) + " (a cut or edited row)");
        std::vector<double> values;
        for (std::size_t i = 3; i < w.size(); ++i) {
            double v = 0;
            if (!ToReal(w[i], v)) in.Fail(n, "expected a number, found " + QuoteShort(w[i]));
            values.push_back(v);
        }
        s.rowValues.push_back(std::move(values));
        ++s.rowCount;
        s.lastDistance = r;
    }
    // An empty table is no error; the last distance is then the one at which the table would have
    // started.
    if (s.rowCount == 0) s.lastDistance = r0;
}

std::string LToG(std::string s) {
    for (char& c : s)
        if (c == 'L') c = 'g';
    return s;
}

// The pair's button from the seven characters from column 48 of the column-header line.
std::string PairButton(const std::string& header) {
    if (header.size() < 48) return "";
    const std::string t = PairLabel(header);
    for (const PairColumns& p : PairLines()) {
        const std::string label = PairLabel(p.line);
        // A label may appear in the header as listed or with its "L" written as "g", so both forms
        // are compared. The first match wins, and no match gives an empty button rather than an
        // error.
        if (t == label || t == LToG(label)) return p.button;
    }
    return "";
}

}  // namespace

ResultFileSettings ReadResultFileSettings(const std::string& fileName) {
    Lines in(fileName);
    ResultFileSettings s;

    // H1
    const std::string ppHead = "Pointpattern analysis of file ";
    const std::string corrHead = "Spatial autocorrelation analysis of file ";
    // The first line decides between the two kinds of analysis, and most later branches depend on
    // it. A file that starts otherwise is refused before anything else is read.
    const std::string h1 = in.Next("the first line");
    std::string name;
    if (StartsWith(h1, ppHead)) {
        s.analysisMode = "pp";
        name = h1.substr(ppHead.size());
    } else if (StartsWith(h1, corrHead)) {
        s.analysisMode = "corr";
        name = h1.substr(corrHead.size());
    } else {
        in.Fail(1, "is not a result file: expected \"" + ppHead + "...\" or \"" + corrHead + "...\"");
    }
    s.dataFileName = PlainName(name);
    if (s.dataFileName.empty()) in.Fail(1, "names no data file");

    ParseH2(s, in);
    ParseH3(s, in);
    // A correlation file has no intensity line, so calling ParseH4 for it would take the data-mode
    // line by mistake.
    if (s.analysisMode == "pp") ParseH4(s, in);

    // H5
    {
        const int n = in.Number();
        const std::string line = in.Next("the data-mode line");
        const std::string pp = "Analysis modus= ", corr = "ListOrMatrix= ";
        if (s.analysisMode == "pp") {
            if (!StartsWith(line, pp)) in.Fail(n, "expected \"" + pp + "\" and the data mode");
            s.dataMode = TrimBlanks(line.substr(pp.size()));
            if (s.dataMode != "standard" && s.dataMode != "multiple" && s.dataMode != "points")
                in.Fail(n, "expected the data mode \"standard\", \"multiple\" or \"points\"");
            // A point-pattern file names the mode, and the format follows from it. A correlation
            // file names the format, and its mode is set to "multiple", so ParseH11 does not look
            // for codes there.
            s.dataFormat = s.dataMode == "standard" ? "matrix" : "list";
        } else {
            if (!StartsWith(line, corr)) in.Fail(n, "expected \"" + corr + "\" and the data format");
            s.dataFormat = TrimBlanks(line.substr(corr.size()));
            if (s.dataFormat != "list" && s.dataFormat != "matrix")
                in.Fail(n, "expected the data format \"list\" or \"matrix\"");
            s.dataMode = "multiple";
        }
    }
    // H6
    {
        const std::string line = in.Next("the occupancy line");
        // Three letters are enough to tell the two wordings apart: "onl" limits the cells, "one"
        // sets both limits. Any other text leaves both as they were and is not an error.
        if (StartsWith(line, "onl")) s.onePointPerCell = true;
        if (StartsWith(line, "one")) s.onePointPerCell = s.onePointPerPattern = true;
    }
    // H7
    {
        const int n = in.Number();
        const std::string line = in.Next("the study-area line");
        if (StartsWith(line, "All")) {
            s.areaMode = "all";
        } else if (StartsWith(line, "Only")) {
            s.areaMode = "habitat";
            const std::string key = "shapefile used: ";
            const std::size_t p = line.find(key);
            // The border file is optional; a line without the key still sets the area mode to
            // "habitat".
            if (p != std::string::npos) s.borderFileName = PlainName(line.substr(p + key.size()));
        } else {
            in.Fail(n, "expected the study-area line (\"All cells ...\" or \"Only cells ...\")");
        }
    }
    // H8, H9
    in.Next("the count of pattern 1");
    // Both count lines must be present, but their content is not stored.
    in.Next("the count of pattern 2");
    // H10
    {
        const int n = in.Number();
        const std::string line = in.Next("the area line");
        const std::size_t cells = line.find("cells");
        if (cells == std::string::npos) in.Fail(n, "expected the area line \"... cells\"");
        const std::string head = line.substr(0, cells);
        const std::size_t eq = head.find('=');
        const std::size_t contains = head.find("contains");
        std::string number;
        // The number after "=" is preferred to the one after "contains": "contains 2500 cells"
        // gives 2500, and "contains 50 x 50 = 2500 cells" gives 2500 as well.
        if (eq != std::string::npos) number = head.substr(eq + 1);
        else if (contains != std::string::npos) number = head.substr(contains + 8);
        else in.Fail(n, "expected \"contains\" and the number of cells");
        s.studyArea = Field{in, n}.Real(number, "the number of cells");
    }
    ParseH11(s, in);

    // Column-header line (absent for a random-labelling pair that the method does not know).
    if (StartsWith(in.Peek(), kColumnHeaderStart)) {
        const std::string header = in.Next("the column-header line");
        s.pairButton = PairButton(header);
        s.doubleClusterBivariate = IsBivariateDoubleClusterHeader(header);
    }
    ParseRows(s, in);

    // Trailer: the replicate list of a joined result.
    if (StartsWith(in.Peek(), "This result file joined")) {
        in.Next("the replicate list");
        s.joinedPlots = true;
        while (!in.AtEnd() && !TrimBlanks(in.Peek()).empty()) s.replicateFiles.push_back(in.Next("a replicate"));
    }
    return s;
}
