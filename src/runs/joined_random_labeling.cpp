/*
 * Adds up the count files of several plots, simulation by simulation and distance by distance, and
 * saves the sums as one count file. JoinedListProblem is the check to run first: it reads the
 * files of both orders and returns a text instead of throwing. JoinRandomLabelingFiles then reads
 * the listed files of one order afresh and sums them. Both take their names from the replicate
 * list in State, which they compact on the way, and the order of a file is known only from the
 * digit before its extension.
 */
#include "runs/joined_random_labeling.h"

#include <cstdint>
#include <vector>

#include "data/count_file.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "runs/replicates.h"
#include "state/state.h"

namespace {

// Position of the order marker "_1." or "_2." just before the extension.
std::size_t MarkerAt(const std::string& name) {
    // For "plot_1.rep" the dot is at 6 and the result is 4, the underscore. "plot_11.rep" has no
    // marker, since the character two before the dot is a digit. The test dot < 2 keeps the index
    // from running below zero.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 2 || name[dot - 2] != '_') return std::string::npos;
    const char d = name[dot - 1];
    return d == '1' || d == '2' ? dot - 2 : std::string::npos;
}

// Compacting first guarantees that the leading ReplicateCount entries exist and are not empty, so
// the range copied here is valid. The result is a copy, independent of later changes to the list.
std::vector<std::string> Listed(State& st) {
    CompactReplicateList(st);
    return std::vector<std::string>(st.ReplicateFiles.begin(), st.ReplicateFiles.begin() + st.ReplicateCount);
}

}  // namespace

int CountFileOrder(const std::string& name) {
    const std::size_t p = MarkerAt(name);
    return p == std::string::npos ? 0 : name[p + 1] - '0';
}

std::string OtherOrderName(const std::string& name) {
    std::string other = name;
    const std::size_t p = MarkerAt(name);
    // Only the digit changes, so applying the function twice gives the first name back. A name
    // without a marker comes back unchanged.
    if (p != std::string::npos) other[p + 1] = other[p + 1] == '1' ? '2' : '1';
    return other;
}

std::string JoinedResultFileName(const std::string& name) {
    const std::size_t p = MarkerAt(name);
    // Without a marker only the extension is replaced, and a name without a dot is kept whole
    // because substr then runs to the end.
    return (p == std::string::npos ? name.substr(0, name.rfind('.')) : name.substr(0, p)) + ".res";
}

// Returns at the first problem found. The tests on names come before any file is opened.
std::string JoinedListProblem(State& st) {
    const std::vector<std::string> names = Listed(st);
    if (names.empty()) return "The list is empty: select the count files of one order (*_1.rep or *_2.rep) first.";
    int k1 = 0, k2 = 0;
    for (const std::string& n : names) {
        const int o = CountFileOrder(n);
        if (o == 0)
            return "\"" + n + "\" is not a count file of random labelling (its name ends in neither \"_1\" nor "
                   "\"_2\"): list the files of one order only.";
        (o == 1 ? k1 : k2)++;
    }
    if (k1 > 0 && k2 > 0) return "There are files with *_1.rep and *_2.rep!! remove wrong files";
    try {
        CountFileData first;
        bool haveFirst = false;
        // The listed files are read in the first pass and their partners in the second. The
        // yardstick `first` is therefore the first listed file, and the files of the other order
        // are held to it as well.
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& listed : names) {
                const std::string name = pass == 0 ? listed : OtherOrderName(listed);
                if (!IsPlainFileName(name)) return "\"" + name + "\" is not a file of the working folder.";
                CountFileData c = ReadCountFileData(name);
                if (!haveFirst) first = c, haveFirst = true;
                if (c.simulations > 99)
                    return "\"" + name + "\" holds " + std::to_string(c.simulations) +
                           " simulations; joined random labelling takes at most 99. Nothing was joined.";
                if (c.radMax != first.radMax || c.simulations != first.simulations || c.method != first.method)
                    return "\"" + name + "\" (rmax " + std::to_string(c.radMax) + ", " + std::to_string(c.simulations) +
                           " simulations, method " + c.method + ") was not analysed as \"" + first.name + "\" (rmax " +
                           std::to_string(first.radMax) + ", " + std::to_string(first.simulations) +
                           " simulations, method " + first.method + "). Nothing was joined.";
                // Block 0 holds the observed counts, so a file announcing 99 simulations must have
                // 100 blocks.
                if (c.Blocks() < c.simulations + 1)
                    return "\"" + name + "\" holds " + std::to_string(c.Blocks() - 1) + " of the " +
                           std::to_string(c.simulations) +
                           " simulations that its first line announces (a stopped run). Nothing was joined.";
            }
    } catch (const FileError& e) {
        // A missing or unreadable file, partner files included, ends up here and becomes the
        // returned text.
        return std::string(e.what()) + "\nNothing was joined.";
    }
    return "";
}

// The caller's `order` only picks the output name; it is not compared with the listed names.
void JoinRandomLabelingFiles(State& st, int order) {
    const std::vector<std::string> names = Listed(st);
    if (names.empty()) throw TessavoError("No count files are listed.");
    std::vector<CountFileData> files;
    for (const std::string& n : names) files.push_back(ReadCountFileData(n));
    const CountFileData& first = files.front();
    const int radMax = first.radMax, sims = first.simulations;
    // Indexed by simulation, then by distance from 0 to radMax, with the observed counts in row 0.
    std::vector<std::vector<CountFileData::Row>> sum(sims + 1, std::vector<CountFileData::Row>(radMax + 1));
    double n1 = 0, n2 = 0, area = 0;
    for (const CountFileData& c : files) {
        // Guards the indexing below, since the files are read anew here and the sums assume equal
        // dimensions.
        if (c.radMax != radMax || c.simulations != sims || c.Blocks() < sims + 1)
            throw FileError(c.name, 1, "does not match the first listed count file");
        n1 += c.count1, n2 += c.count2, area += c.area;
        for (int s = 0; s <= sims; ++s)
            for (int r = 0; r <= radMax; ++r) {
                sum[s][r].area += c.blocks[s][r].area;
                sum[s][r].count1 += c.blocks[s][r].count1;
                sum[s][r].count2 += c.blocks[s][r].count2;
            }
    }
    std::string text = CountFileHeader(radMax, sims, n1, n2, area, first.method, true);
    for (int s = 0; s <= sims; ++s)
        for (int r = 0; r <= radMax; ++r) text += CountFileRow(s, r, sum[s][r].area, sum[s][r].count1, sum[s][r].count2);
    // Saved before State takes the sums, so a failed write leaves the previous run's settings in
    // place.
    SaveWholeFile(order == 1 ? "RL_join_1.rlb" : "RL_join_2.rlb", text);

    st.MethodName = first.method;
    st.RadMax = radMax;
    st.SimulationCount = sims;
    st.CountPattern1 = n1, st.CountPattern2 = n2, st.StudyArea = area;
    const std::size_t n = static_cast<std::size_t>(radMax) + 1;
    // The arrays only grow. Entries beyond radMax may still hold values of an earlier run with a
    // larger radius.
    for (auto* v : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4, &st.Stat11,
                    &st.Stat12, &st.ResultArrayA, &st.ResultArrayB, &st.ResultUni, &st.ResultBi})
        if (v->size() < n) v->resize(n);
    for (int r = 0; r <= radMax; ++r) {
        // Arrays 1 and 3 are lower bounds and start very high, 2 and 4 are upper bounds and start
        // very low, so that the first simulated value replaces them.
        st.EnvelopeArray1[r] = st.EnvelopeArray3[r] = 100000;
        st.EnvelopeArray2[r] = -1000000;
        st.EnvelopeArray4[r] = -100000;
    }
}
