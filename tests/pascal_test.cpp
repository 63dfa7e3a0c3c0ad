// Numbers and text files with the run-time library's rules, and the generator.
#include <gtest/gtest.h>

#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "state/random.h"

TEST(PascalOutput, IntegersAndRealsWithWidthAndDecimals) {
    struct Case {
        std::string got, want;
    };
    // The width is a minimum, and rounding comes before padding: 9.9999 with two decimals carries
    // to 10.00, five characters, so a width of 6 adds one space. A negative value that rounds to
    // zero, such as -0.0001, loses its minus sign.
    const Case cases[] = {
        {FormatInt(5, 3), "  5"},
        {FormatInt(-5, 3), " -5"},
        {FormatInt(12345, 3), "12345"},  // wider numbers in full
        {FormatInt(7, 0), "7"},
        {FormatReal(3.14159, 8, 3), "   3.142"},
        {FormatReal(-3.14159, 8, 3), "  -3.142"},
        {FormatReal(123456.5, 4, 1), "123456.5"},
        {FormatReal(0.5, 6, 0), "     1"},  // no decimal point
        {FormatReal(2.5, 0, 0), "3"},       // halves away from zero
        {FormatReal(-2.5, 0, 0), "-3"},
        {FormatReal(0.125, 0, 2), "0.13"},
        {FormatReal(0.0, 10, 6), "  0.000000"},
        {FormatReal(-0.0001, 6, 2), "  0.00"},
        {FormatReal(9.9999, 6, 2), " 10.00"},
        {FormatReal(1e-7, 12, 8), "  0.00000010"},
        {FormatReal(1234.0, 7, 2), "1234.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Reals written with the exact decimal expansion rounded half away from zero
// at the last kept digit: the C library's expansion to 40 places more is the
// oracle, over magnitudes from 1e-15 to 1e18, dyadic values whose expansion
// ends in a 5, and runs of nines that carry.
TEST(PascalOutput, RealsMatchTheExactExpansionRoundedHalfUp) {
    // Builds the expected text from digits alone. For 9.5 with no decimals snprintf gives
    // 9.5000..., the kept digits are 09, the next digit is 5, and the carry turns 09 into 10,
    // which is then padded to the width.
    auto oracle = [](double v, int width, int decimals) {
        std::vector<char> buf(1024);
        std::snprintf(buf.data(), buf.size(), "%.*f", decimals + 40, std::fabs(v));
        std::string s = buf.data();
        const std::size_t point = s.find('.');
        // The extra leading zero gives a carry out of the top digit a place to land, and it also
        // stops the loop over the nines, which has no bound of its own.
        std::string digits = "0" + s.substr(0, point) + s.substr(point + 1, decimals);
        if (s[point + 1 + decimals] >= '5') {
            std::size_t i = digits.size() - 1;
            while (digits[i] == '9') digits[i--] = '0';
            ++digits[i];
        }
        if (digits.size() > 1 && digits[0] == '0' && digits.size() - decimals > 1) digits.erase(0, 1);
        // The sign is decided after rounding: -0.0049999 with two decimals keeps only zeros, so
        // the expected text is 0.00 without a minus.
        const bool zero = digits.find_first_not_of('0') == std::string::npos;
        std::string out = (v < 0 && !zero ? "-" : "") + digits.substr(0, digits.size() - decimals);
        if (decimals > 0) out += "." + digits.substr(digits.size() - decimals);
        if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
        return out;
    };
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 9.5, 99.995, 0.0625, 0.03125, 999999.9999995, -0.0049999};
    // Small multiples of powers of two are exact in binary, so some of them are true ties: k = 1
    // and e = -1 give exactly 0.5, a tie with no decimals.
    for (int e = -40; e <= 40; e += 3)
        for (int k = 1; k <= 40; k += 3) values.push_back(std::ldexp(static_cast<double>(k), e));
    // The cast to int comes before the subtraction because rng() is unsigned: a remainder below 15
    // would otherwise wrap to a huge exponent instead of giving 10^-15 to 10^-1.
    for (int i = 0; i < 20000; ++i)
        values.push_back((i % 2 ? -1 : 1) * unit(rng) * std::pow(10.0, static_cast<int>(rng() % 34) - 15));
    int differ = 0;
    for (double v : values)
        for (int decimals : {0, 1, 2, 3, 6, 8, 12}) {
            const std::string want = oracle(v, 8, decimals), got = FormatReal(v, 8, decimals);
            if (got != want && ++differ <= 5) ADD_FAILURE() << v << " with " << decimals << ": " << got << " not " << want;
        }
    EXPECT_EQ(differ, 0);
    // An expansion longer than any fixed buffer.
    const std::string longest = FormatReal(-1.5e300, 0, 250);
    // A minus sign, the 301 digits before the point of a number near 1.5 * 10^300, the point and
    // 250 decimals: 553 characters.
    EXPECT_EQ(longest.size(), 1 + 301 + 1 + 250u);
    EXPECT_EQ(longest.substr(0, 3), "-15");
}

// The short road of FormatReal (the kept digits and the next one from the
// binary value in integers) gives the text of the road through the decimal
// expansion: values of the files (means, floats of the joined tables,
// counts), every magnitude the short road takes and some beyond, halves,
// and next digits of 4 followed by nines.
TEST(PascalOutput, TheShortRoadWritesWhatTheExpansionWrites) {
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 2.5, 0.125, 0.375, 1e-300, -1e-30, 8.99e15, 9.01e15, 1e17,
                                  0.04999999999999999, 0.449999999999999, 1.2344999999999999, 123.45, -9999.0};
    for (int i = 0; i < 200000; ++i) {
        const double v = unit(rng) * std::pow(10.0, static_cast<int>(rng() % 24) - 8);
        values.push_back(i % 3 == 0 ? static_cast<double>(static_cast<float>(v)) : (i % 2 ? -v : v));
    }
    for (int k = 0; k < 2000; ++k) values.push_back(std::ldexp(static_cast<double>(rng() % 100000), -static_cast<int>(rng() % 60)));
    int differ = 0;
    for (double v : values)
        for (int decimals : {0, 1, 2, 4, 5, 7, 12, 20, 21}) {
            const int width = static_cast<int>(rng() % 12);
            const std::string want = FormatRealByExpansion(v, width, decimals), got = FormatReal(v, width, decimals);
            if (got != want && ++differ <= 5) ADD_FAILURE() << v << " with " << decimals << ": " << got << " not " << want;
        }
    EXPECT_EQ(differ, 0);
}

TEST(PascalOutput, RoundTiesToEven) {
    const std::pair<double, long long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0},
                                                  {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (auto [x, r] : cases) EXPECT_EQ(Round(x), r) << x;
    // As the library rounds, over every magnitude, the halves, their
    // neighbours and both sides of 2^51.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> unit(-1, 1);
    // 0.49999999999999994 is the double just below 0.5; adding 0.5 to it gives 1.0, so rounding by
    // adding and truncating would answer 1 where 0 is due. 2251799813685247.5 is 2^51 - 0.5, and
    // 4503599627370495.5 is 2^52 - 0.5, the largest double with a fractional part.
    std::vector<double> xs = {0.0, -0.0, 0.49999999999999994, -0.49999999999999994, 2251799813685247.5,
                              -2251799813685247.5, 2251799813685248.0, 4503599627370495.5, 9.2e18, -9.2e18};
    for (int i = 0; i < 100000; ++i) xs.push_back(unit(rng) * std::pow(2.0, static_cast<int>(rng() % 62)));
    for (int k = -2000; k <= 2000; ++k)
        for (double x : {k + 0.5, std::nextafter(k + 0.5, 1e9), std::nextafter(k + 0.5, -1e9)}) xs.push_back(x);
    int differ = 0;
    for (double x : xs)
        if (Round(x) != static_cast<long long>(std::nearbyint(x)) && ++differ <= 5) ADD_FAILURE() << x;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
}

TEST(PascalOutput, PowerRule) {
    EXPECT_EQ(Power(0, 0), 1.0);
    EXPECT_EQ(Power(5, 0), 1.0);
    EXPECT_EQ(Power(0, 2.5), 0.0);
    EXPECT_EQ(Power(-2, 3), -8.0);  // whole exponents allow negative bases
    EXPECT_EQ(Power(2, -2), 0.25);
    EXPECT_DOUBLE_EQ(Power(4, 0.5), 2.0);
}

TEST(PascalInput, ReadsAcrossLineEndsAndReportsTheLine) {
    const auto path = std::filesystem::temp_directory_path() / ("tessavo_pascal_input_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(path);
        out << "1 2.5\r\n  3\n\nword rest of line\n4 x\n";
    }
    TextReader in(path.string());
    EXPECT_EQ(in.ReadInt(), 1);
    EXPECT_EQ(in.ReadReal(), 2.5);
    EXPECT_EQ(in.ReadInt(), 3);
    EXPECT_EQ(in.ReadWord(), "word");
    in.ReadLn();
    EXPECT_EQ(in.ReadInt(), 4);
    try {
        in.ReadInt();
        FAIL() << "a word is not a number";
    } catch (const FileError& e) {
        EXPECT_EQ(e.line, 5);
        EXPECT_NE(std::string(e.what()).find("\"x\""), std::string::npos);
    }
    // The failed read has consumed the x, and the newline after it does not count as more input.
    EXPECT_TRUE(in.Eof());
    EXPECT_THROW(in.ReadInt(), FileError);
    std::filesystem::remove(path);
    EXPECT_THROW(TextReader("/nonexistent/tessavo/file.dat"), FileError);
}

// A file is read whole, whatever it is: a regular file of many buffers byte
// for byte (its byte-order mark dropped), a pipe that has no size; a
// directory is refused with a message.
TEST(PascalInput, ReadsEveryKindOfFileWhole) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessavo_pascal_whole_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto regular = dir / "big.txt";
    std::string text;
    for (int i = 0; i < 200000; ++i) text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : " ");
    text += "end";
    std::ofstream(regular, std::ios::binary) << "\xEF\xBB\xBF" << text;
    {
        TextReader in(regular.string());
        long long sum = 0;
        for (int i = 0; i < 200000; ++i) sum += in.ReadInt();
        EXPECT_EQ(sum, 199999LL * 200000 / 2);
        EXPECT_EQ(in.ReadWord(), "end");
        EXPECT_TRUE(in.Eof());
    }
    const auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << "7 8\n9"; });
    {
        TextReader in(pipe.string());
        EXPECT_EQ(in.ReadInt(), 7);
        EXPECT_EQ(in.ReadInt(), 8);
        EXPECT_EQ(in.ReadInt(), 9);
        EXPECT_TRUE(in.Eof());
    }
    writer.join();
    try {
        TextReader in(dir.string());
        FAIL() << "a directory is no text";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(dir);
}

// Whole numbers are read as the word they are: a plain run of digits and
// every other word (sign, leading zeros, too many digits, letters, a byte
// that is no blank) give the value or the message of the word, at its line.
TEST(PascalInput, WholeNumbersReadAsTheirWords) {
    struct Row {
        const char* text;
        long long value;         // when no message
        const char* message;     // part of the message, or nullptr
        bool integer = false;    // ReadInteger (32 bits) instead of ReadInt
        int line = 3;            // of the message
    };
    const Row rows[] = {
        {"  42\n", 42, nullptr},
        {"-7 ", -7, nullptr},
        {"+3\t", 3, nullptr},
        {"0012", 12, nullptr},
        {"123456789012345678", 123456789012345678LL, nullptr},
        {"9223372036854775807", 9223372036854775807LL, nullptr},
        {"-9223372036854775808", LLONG_MIN, nullptr},
        {"9223372036854775808", 0, "is too large"},
        {"12a", 0, "\"12a\""},
        {"1.5", 0, "\"1.5\""},
        {"5\x1a", 0, "\"5\\x1a\""},
        {"-", 0, "\"-\""},
        {"--5", 0, "\"--5\""},
        {"999999999", 999999999, nullptr, true},
        {"-2147483648", INT_MIN, nullptr, true},
        {"2147483648", 0, "is too large", true},
        {"\n\n  ", 0, "the end of the file", false, 5},
    };
    const auto path = std::filesystem::temp_directory_path() / ("tessavo_pascal_words_" + std::to_string(::getpid()) + ".txt");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        {
            std::ofstream out(path, std::ios::binary);
            out << "skip this line\n\n" << row.text;
        }
        TextReader in(path.string());
        in.ReadLn();
        EXPECT_EQ(in.Line(), 2);
        try {
            const long long v = row.integer ? in.ReadInteger("a count") : in.ReadInt("a count");
            EXPECT_EQ(row.message, nullptr) << "read " << v;
            EXPECT_EQ(v, row.value);
        } catch (const FileError& e) {
            ASSERT_NE(row.message, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("a count"), std::string::npos) << e.what();
            EXPECT_EQ(e.line, row.line) << e.what();
        }
    }
    std::filesystem::remove(path);
}

TEST(PascalOutput, WriterFailsLoudly) {
    EXPECT_THROW(TextWriter("/nonexistent/tessavo/out.dat"), FileError);
    const auto path = std::filesystem::temp_directory_path() / ("tessavo_pascal_output_" + std::to_string(::getpid()) + ".txt");
    {
        TextWriter w(path.string());
        w.Int(3, 4).Str(",").Real(1.5, 6, 2).Ln();
        w.Close();
    }
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "   3,  1.50");
    std::filesystem::remove(path);
}

TEST(FileNames, UserNamesStayInTheWorkingDirectory) {
    EXPECT_TRUE(IsPlainFileName("result1"));
    EXPECT_TRUE(IsPlainFileName("plot_a.res"));
    // Backslashes and colons are refused too, although POSIX allows them in a file name: c:x names
    // a drive on Windows without any slash.
    for (const char* bad : {"", "..", "../x", "a/b", "a\\b", "/etc/passwd", "c:x"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_EQ(StripFolder("C:\\data\\plot1.dat"), "plot1.dat");
    EXPECT_EQ(StripFolder("/home/u/plot1.dat"), "plot1.dat");
    EXPECT_EQ(StripFolder("plot1.dat"), "plot1.dat");
}

// The base of the output names: folders stripped, then the four characters
// from the first "." cut (so a second dot is not the extension).
TEST(FileNames, DataFileBaseCutsFourCharactersAtTheFirstDot) {
    // In a.b.dat the cut takes ".b.d" and leaves "a" and "at". In x.d only two characters are
    // there from the dot on, so the cut ends with the name. The dot in dir.v2 does not count,
    // because the folder goes first.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\data\\plot1.dat", "plot1"}, {"/home/u/trees.asc", "trees"}, {"plot", "plot"},
        {"a.b.dat", "aat"}, {"x.d", "x"}, {"dir.v2/plot.dat", "plot"},
    };
    for (const auto& [name, base] : cases) EXPECT_EQ(DataFileBase(name), base) << name;
}

TEST(Generator, FirstDrawsFromAFreshStart) {
    // Independent computation: s' = s * 134775813 + 1 mod 2^32, draw = N * s' / 2^32.
    auto reference = [](std::uint64_t n, int count) {
        std::vector<std::uint64_t> out;
        unsigned __int128 s = 0;
        for (int i = 0; i < count; ++i) {
            // The state advances before it is used, so from 0 the first draw sees 1 and gives 0
            // for these ranges. The second sees 134775814, and 134775814 * 1000 / 2^32 is 31.38,
            // cut to 31.
            s = (s * 134775813 + 1) % ((unsigned __int128)1 << 32);
            out.push_back(static_cast<std::uint64_t>((s * n) >> 32));
        }
        return out;
    };
    const std::pair<std::uint32_t, std::vector<std::uint64_t>> cases[] = {
        {10, {0, 0, 8, 2, 2}},
        {1000, {0, 31, 861, 202, 272}},
        {2147483648u, {0, 67387907, 1849087503, 435039310, 586093958}},
    };
    for (const auto& [n, want] : cases) {
        Generator g;
        std::vector<std::uint64_t> got;
        for (int i = 0; i < 5; ++i) got.push_back(g.Draw(n));
        EXPECT_EQ(got, want) << n;
        EXPECT_EQ(reference(n, 5), want) << n;
    }
    // The stream is shared: draws of different ranges continue one sequence.
    Generator g;
    // Advances the state once; a generator that kept a state for each range would give 0 for the
    // next draw instead of 31.
    g.Draw(10);
    EXPECT_EQ(g.Draw(1000), 31u);
}
