#pragma once
// Numbers and text files with the run-time library's semantics.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

// Integer right-aligned in at least `width` characters (wider numbers in full).
std::string FormatInt(long long value, int width = 0);
// Real in fixed notation with `decimals` decimals, right-aligned in at least
// `width` characters; decimals 0 prints no decimal point. Halves of the last
// digit round away from zero.
std::string FormatReal(double value, int width, int decimals);
// FormatReal through the decimal expansion to 30 digits past the kept ones
// in every case (FormatReal takes a shorter road where it gives the same text).
std::string FormatRealByExpansion(double value, int width, int decimals);
// The same without a width, except that a value other than 0 that would show
// as zero ("0.0000") gets the decimals of its first two significant digits.
std::string FormatRealVisible(double value, int decimals);

// Round to nearest, ties to even. Below 2^51 in magnitude, adding and taking
// away 1.5 * 2^52 leaves exactly that integer (the sum has no fraction bits);
// beyond, the library does it.
inline long long Round(double x) {
    if (x > -2251799813685248.0 && x < 2251799813685248.0)
        return static_cast<long long>((x + 6755399441055744.0) - 6755399441055744.0);
    return static_cast<long long>(std::nearbyint(x));
}
// Toward zero. A value beyond the 64-bit range (or NaN) has no integer: it
// saturates at the nearest end (NaN gives 0); callers refuse such values
// before they trust the result.
long long Trunc(double x);
// True when Trunc(x) is the exact integer part of x.
bool TruncFits(double x);
// 1 when c = 0; 0 when x = 0 and c > 0; repeated product for whole c; else exp(c ln x).
double Power(double x, double c);

// A text file written sequentially. Failures raise FileError.
class TextWriter {
public:
    // append = true opens at the end of an existing file.
    explicit TextWriter(const std::string& fileName, bool append = false);
    ~TextWriter();
    TextWriter& Int(long long v, int width = 0);
    TextWriter& Real(double v, int width, int decimals);
    TextWriter& Str(const std::string& s);
    TextWriter& Ln();
    void Close();

private:
    void Check();
    std::string name_;
    std::ofstream out_;
    bool closed_ = false;
};

// A text file read sequentially: numbers and words separated by blanks and
// line ends; ReadLn skips the rest of the line. Failures raise FileError with
// the line number.
// A UTF-8 byte-order mark at the start of the file is skipped.
class TextReader {
public:
    explicit TextReader(const std::string& fileName);
    // The text of fileName, read before.
    TextReader(const std::string& fileName, std::string text);
    long long ReadInt(const char* what = "an integer");
    // An Integer: a whole number in the 32-bit range.
    int ReadInteger(const char* what);
    double ReadReal(const char* what = "a number");
    // The next blank-separated word (the empty text at the end of the file).
    std::string ReadWord();
    // The rest of the current line, then on to the next line.
    std::string ReadLine();
    void ReadLn();
    bool Eof();
    // True when only blanks remain before the end of the line.
    bool Eoln();
    int Line() const { return line_; }
    const std::string& FileName() const { return name_; }

private:
    int Peek();
    int Get();
    void SkipBlanks();
    std::string Token();
    // A whole number of at most `most` digits read in place; false, reading
    // nothing but blanks, when the next word is any other.
    bool PlainInt(int most, long long& value);
    std::string name_;
    std::string data_;
    std::size_t pos_ = 0;
    int line_ = 1;
    // Eof: the last scan went from blankFrom_ over blanks up to blankTo_.
    std::size_t blankFrom_ = 1, blankTo_ = 0;
};

// A text quoted for a message: at most `most` characters of it, with "..."
// when it was longer. Bytes that do not print (control characters, a
// byte-order mark, bytes that are no UTF-8) are shown escaped, as \x00.
std::string QuoteShort(const std::string& s, std::size_t most = 40);

// A word of a file read as a whole number in lo..hi: an optional sign, then
// decimal digits and nothing else. Empty when it is one, else what is wrong
// with it for a message: "\"x\" is not an integer", "3000000000 is too large".
std::string ParseIntWord(const std::string& word, long long lo, long long hi, long long& value);
// The same for a finite real number ("\"x\" is not a number", "1e999 is too large").
std::string ParseRealWord(const std::string& word, double& value);

// Drops a UTF-8 byte-order mark from the start of a file's text.
void DropByteOrderMark(std::string& text);

// The text without leading and trailing blanks.
std::string TrimBlanks(const std::string& s);

// File names that a user types are plain names in the working directory.
bool IsPlainFileName(const std::string& name);
// Removes every part up to and including the last "\" or "/".
std::string StripFolder(const std::string& path);
// A data file's base name: no folders, and without the four characters from
// its first "." (the extension).
std::string DataFileBase(const std::string& name);
