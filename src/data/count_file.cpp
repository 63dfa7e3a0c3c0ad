/*
 * Reads and formats the count file, a header line followed by one block of rows per simulation,
 * block 0 being the observed data. CountFileHeader and CountFileRow produce the lines that
 * ReadCountFileData parses, so field order and the '*' in the header must change on both sides
 * together.
 */
#include "data/count_file.h"

#include "platform/errors.h"
#include "platform/pascal.h"

CountFileData ReadCountFileData(const std::string& fileName) {
    CountFileData f;
    f.name = fileName;
    TextReader in(fileName);
    f.radMax = in.ReadInteger("the largest distance class");
    f.simulations = in.ReadInteger("the number of simulations");
    f.count1 = in.ReadReal("the number of points of pattern 1");
    f.count2 = in.ReadReal("the number of points of pattern 2");
    f.area = in.ReadReal("the study area");
    const std::string rest = in.ReadLine();
    // Checked before the blocks are allocated, since radMax sets their size.
    if (f.radMax < 0 || f.radMax > 100000 || f.simulations < 0 || f.simulations > 100000)
        throw FileError(fileName, 1, "is not a count file (negative or implausible sizes)");
    if (f.count1 < 0 || f.count2 < 0 || f.area < 0)
        throw FileError(fileName, 1, "is not a count file (negative counts or area)");
    const std::size_t star = rest.find('*');
    const std::string tag = TrimBlanks(rest.substr(0, star));
    // The method is the last word before the '*', or of the whole rest when there is none: "  V-B
    // * this is" gives "V-B".
    f.method = tag.substr(tag.find_last_of(' ') == std::string::npos ? 0 : tag.find_last_of(' ') + 1);
    // A file may stop between two blocks, so blocks can hold fewer than simulations + 1 entries;
    // stopping inside a block is an error.
    for (int s = 0; s <= f.simulations && !in.Eof(); ++s) {
        std::vector<CountFileData::Row> block(f.radMax + 1);
        for (int r = 0; r <= f.radMax; ++r) {
            if (in.Eof())
                throw FileError(fileName, in.Line(),
                                "ends inside the block of simulation " + std::to_string(s) + " (a cut file)");
            const long long ss = in.ReadInt("a simulation number");
            const long long rr = in.ReadInt("a distance class");
            // Rows must come in order without gaps, which makes the index in a block equal to the
            // distance class.
            if (ss != s || rr != r)
                throw FileError(fileName, in.Line(),
                                "expected the row of simulation " + std::to_string(s) + ", class " + std::to_string(r));
            block[r].area = in.ReadInt("a ring area");
            block[r].count1 = in.ReadInt("a count of pattern 1");
            block[r].count2 = in.ReadInt("a count of pattern 2");
            in.ReadLn();
        }
        f.blocks.push_back(std::move(block));
    }
    if (!in.Eof()) throw FileError(fileName, in.Line(), "holds more rows than its first line announces");
    if (f.blocks.empty()) throw FileError(fileName, in.Line(), "holds no counts of the observed data");
    return f;
}

// The method must contain neither a blank nor a '*', or the reader gets back only part of it.
// labelled changes just the note after the '*'.
std::string CountFileHeader(int radMax, int simulations, double count1, double count2, double area,
                            const std::string& method, bool labelled) {
    return FormatInt(radMax, 5) + " " + FormatInt(simulations, 5) + " " + FormatReal(count1, 5, 0) + " " +
           FormatReal(count2, 5, 0) + " " + FormatReal(area, 5, 0) + "  " + method +
           (labelled ? "   * this is a temporary file for analysing the randon labeling null model you might delete"
                     : "   *  this is a temporary file for joining replicate plots you might delete") +
           "\n";
}

// The explicit blanks keep the numbers apart even when one fills its whole width.
std::string CountFileRow(int s, int r, std::int64_t area, std::int64_t count1, std::int64_t count2) {
    return FormatInt(s, 2) + " " + FormatInt(r, 2) + " " + FormatInt(area, 5) + " " + FormatInt(count1, 5) + " " +
           FormatInt(count2, 5) + "  \n";
}
