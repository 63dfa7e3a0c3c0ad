/*
 * Turns numbers into text and text into numbers, and reads and writes text files on top of that.
 * FormatReal tries a short way in integers first and falls back to the decimal expansion; both
 * must give the same text. TextWriter checks its stream after each item and throws FileError.
 * TextReader holds the whole text in memory and moves one position and one line count through it.
 * Its number readers hand harder words to ParseIntWord and ParseRealWord, which return a problem
 * as text instead of throwing.
 */
#include "platform/pascal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <utility>

#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/work_turns.h"

namespace {
std::string PadLeft(std::string s, int width) {
    // The comparison is signed, so a negative width leaves the text as it is. A text longer than
    // the width is not cut.
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}
}  // namespace

std::string FormatInt(long long value, int width) { return PadLeft(std::to_string(value), width); }

namespace {
// The exact decimal expansion through the C library, then rounding of the
// last digit by hand (for expansions longer than the buffer below).
std::string FormatRealByPrintf(double value, int width, int decimals) {
    // The first call only measures; the second fills a string with room for the terminating NUL,
    // which pop_back then removes.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals + 30, std::fabs(value));
    std::string s(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
    std::snprintf(s.data(), s.size(), "%.*f", decimals + 30, std::fabs(value));
    s.pop_back();
    const std::size_t point = s.find('.');
    std::string digits = s.substr(0, point) + s.substr(point + 1, decimals);
    const bool up = s[point + 1 + decimals] >= '5';
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0) {
            if (digits[i] == '9') {
                digits[i] = '0';
                --i;
            } else {
                ++digits[i];
                break;
            }
        }
        // The carry ran through all digits, so the number gains one in front. The integer part is
        // cut off by counting from the right, which stays correct with the extra digit.
        if (i < 0) digits = "1" + digits;
    }
    std::string intPart = digits.substr(0, digits.size() - decimals);
    std::string frac = digits.substr(digits.size() - decimals);
    bool zero = true;
    for (char c : digits)
        if (c != '0') zero = false;
    std::string out;
    if (value < 0 && !zero) out += '-';
    out += intPart;
    if (decimals > 0) out += "." + frac;
    return PadLeft(out, width);
}
}  // namespace

namespace {

// The kept digits of |value| and the digit after them, exactly, from the
// binary value m 2^e in integers (no decimal expansion of 30 more digits).
// False where that road does not give FormatRealByExpansion's text: the
// value is too large or too small for it, or the digit after the kept ones
// is a 4, which a carry from 30 digits further on could make a 5.
bool FormatRealShort(double value, int width, int decimals, std::string& out) {
    const double a = std::fabs(value);
    // Written as a negated comparison so that NaN is refused too. The limit of 20 decimals keeps
    // the digits within their array of 24.
    if (!(a < 9.0e15) || decimals > 20) return false;
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent);  // a = fraction 2^exponent, 0.5 <= fraction < 1
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));  // exact: a = m 2^(exponent - 53)
    const int k = 53 - exponent;  // a = m / 2^k
    // Each step multiplies the rest by ten. A rest below 2^120 stays below 2^124 then and fits the
    // 128 bits.
    if (k > 120) return false;
    std::uint64_t whole = 0;
    unsigned __int128 rest = 0, mask = 0;
    // Since a is below 2^53, the exponent is at most 53 and k is never negative. With k = 0 the
    // value is whole and all its decimals are 0.
    if (k <= 0) {
        whole = m << -k;  // a < 9e15: no bits are lost
    } else {
        mask = (static_cast<unsigned __int128>(1) << k) - 1;
        // Shifting a 64-bit value by 64 or more is undefined, hence the test; m has at most 53
        // bits, so the whole part is 0 there anyway.
        whole = k >= 64 ? 0 : m >> k;
        rest = static_cast<unsigned __int128>(m) & mask;
    }
    char digits[24];
    int next = 0;
    // Multiplying by ten moves the next decimal above bit k, where the shift picks it off and the
    // mask removes it. For 1.25 with one decimal the rest is 0.25: the first step gives digit 2
    // and leaves 0.5, the second gives next = 5, and the text becomes 1.3.
    auto digitsOf = [&](auto r, auto bits) {
        for (int i = 0; i <= decimals; ++i) {
            int digit = 0;
            if (k > 0) {
                r *= 10;
                digit = static_cast<int>(r >> k);
                r &= bits;
            }
            if (i < decimals) digits[i] = static_cast<char>('0' + digit);
            else next = digit;
        }
    };
    // Ten times the rest stays below 2^64 while the rest has at most 60 bits.
    if (k <= 60) digitsOf(static_cast<std::uint64_t>(rest), static_cast<std::uint64_t>(mask));
    else digitsOf(rest, mask);
    // Only a 4 needs the long way. A 9 that a distant carry would turn into 10 already rounds up
    // here, to the same kept digits.
    if (next == 4) return false;
    if (next >= 5) {
        int i = decimals - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0) ++digits[i];
        else ++whole;
    }
    // Looks at the rounded digits, so that -0.04 with one decimal gives 0.0 and not -0.0.
    bool zero = whole == 0;
    for (int i = 0; i < decimals && zero; ++i) zero = digits[i] == '0';
    char text[48];
    char* end = text;
    if (value < 0 && !zero) *end++ = '-';
    end = std::to_chars(end, text + sizeof text, whole).ptr;
    if (decimals > 0) {
        *end++ = '.';
        std::memcpy(end, digits, static_cast<std::size_t>(decimals));
        end += decimals;
    }
    const int length = static_cast<int>(end - text);
    out.assign(static_cast<std::size_t>(std::max(0, width - length)), ' ');
    out.append(text, static_cast<std::size_t>(length));
    return true;
}

}  // namespace

std::string FormatReal(double value, int width, int decimals) {
    std::string out;
    // The short way takes neither infinities nor a negative count of decimals; the expansion has
    // its own rules for them.
    if (std::isfinite(value) && decimals >= 0 && FormatRealShort(value, width, decimals, out)) return out;
    return FormatRealByExpansion(value, width, decimals);
}

std::string FormatRealByExpansion(double value, int width, int decimals) {
    if (std::isnan(value)) return PadLeft("Nan", width);
    if (std::isinf(value)) return PadLeft(value > 0 ? "+Inf" : "-Inf", width);
    if (decimals < 0) decimals = 0;
    // The exact decimal expansion to 30 digits past the kept ones, then the
    // last kept digit rounded half up by hand.
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals + 30);
    // The buffer is too small for a large value with many decimals; the printf way sizes its
    // string to fit.
    if (r.ec != std::errc()) return FormatRealByPrintf(value, width, decimals);
    const char* point = static_cast<const char*>(std::memchr(buf, '.', static_cast<std::size_t>(r.ptr - buf)));
    if (!point) return FormatRealByPrintf(value, width, decimals);
    const int intLen = static_cast<int>(point - buf);
    // d[0] takes a carry out of the integer digits.
    char d[sizeof buf + 1];
    d[0] = '0';
    std::memcpy(d + 1, buf, static_cast<std::size_t>(intLen));
    std::memcpy(d + 1 + intLen, point + 1, static_cast<std::size_t>(decimals));
    const int n = 1 + intLen + decimals;
    // Looks at the first dropped digit. For 9.96 with one decimal, d holds 099 and the dropped
    // digit is 6: both nines turn to 0, d[0] becomes 1, and the text is 10.0.
    if (point[1 + decimals] >= '5') {
        int i = n - 1;
        while (i >= 1 && d[i] == '9') d[i--] = '0';
        if (i >= 1)
            ++d[i];
        else
            d[0] = '1';
    }
    // The spare digit in front is printed only when a carry reached it.
    const int first = d[0] == '1' ? 0 : 1;
    bool zero = true;
    for (int i = first; i < n; ++i)
        if (d[i] != '0') zero = false;
    std::string out;
    out.reserve(static_cast<std::size_t>(std::max(width, n + 2)));
    if (value < 0 && !zero) out += '-';
    out.append(d + first, static_cast<std::size_t>(1 + intLen - first));
    if (decimals > 0) {
        out += '.';
        out.append(d + 1 + intLen, static_cast<std::size_t>(decimals));
    }
    return PadLeft(std::move(out), width);
}

// Adds decimals when a value that is not zero would print as zero, so that the reader sees it is
// not.
std::string FormatRealVisible(double value, int decimals) {
    const std::string s = FormatReal(value, 0, decimals);
    if (value == 0 || !std::isfinite(value) || s.find_first_of("123456789") != std::string::npos) return s;
    // The place of the first nonzero decimal; one more is shown. For 0.00012 with two decimals,
    // -log10 is about 3.92, first is 4, and five decimals give 0.00012.
    const int first = static_cast<int>(std::ceil(-std::log10(std::fabs(value))));
    return FormatReal(value, 0, std::min(first + 1, 400));
}

// The bounds lie slightly inside the range of long long, and the comparisons are false for NaN.
bool TruncFits(double x) { return x > -9.2e18 && x < 9.2e18; }

long long Trunc(double x) {
    // Must come before the range test, which NaN fails too and which would turn it into LLONG_MAX.
    // Values out of range are pinned to the ends because casting them is undefined.
    if (std::isnan(x)) return 0;
    if (!TruncFits(x)) return x < 0 ? LLONG_MIN : LLONG_MAX;
    return static_cast<long long>(std::trunc(x));
}

double Power(double x, double c) {
    // Comes first, so that 0 to the power 0 is 1.
    if (c == 0) return 1.0;
    if (x == 0 && c > 0) return 0.0;
    // Whole exponents go by repeated multiplication, which also works for a negative base: -2 to
    // the power 3 gives -8. The logarithm below would give NaN there.
    if (c == std::floor(c) && std::fabs(c) < 1e9) {
        long long n = static_cast<long long>(std::fabs(c));
        double r = 1.0, b = x;
        for (long long i = 0; i < n; ++i) r *= b;
        // A negative exponent inverts the finished product: 2 to the power -2 is 1/4. A zero base
        // gives infinity here.
        return c < 0 ? 1.0 / r : r;
    }
    return std::exp(c * std::log(x));
}

namespace {
// Refused before the stream opens (and truncates) the file.
const std::string& Writable(const std::string& fileName) {
    RefuseProtectedInput(fileName);
    return fileName;
}
}  // namespace

TextWriter::TextWriter(const std::string& fileName, bool append)
    : name_(fileName), out_(Writable(fileName), append ? std::ios::app : std::ios::trunc) {
    // The reason is taken from errno, so nothing that may change it should come between the
    // opening and this test.
    if (!out_) throw FileError(fileName, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")");
}

// Closes without reporting a failure, since a destructor must not throw. Code that has to know
// whether the text reached the file calls Close.
TextWriter::~TextWriter() {
    if (!closed_) out_.close();
}

// The stream buffers its output and its failure state stays set, so a full disk may show only at a
// later item or at the flush in Close.
void TextWriter::Check() {
    if (!out_) throw FileError(name_, 0, "write failed (disk full or no permission)");
}

TextWriter& TextWriter::Int(long long v, int width) {
    out_ << FormatInt(v, width);
    Check();
    return *this;
}

TextWriter& TextWriter::Real(double v, int width, int decimals) {
    out_ << FormatReal(v, width, decimals);
    Check();
    return *this;
}

TextWriter& TextWriter::Str(const std::string& s) {
    out_ << s;
    Check();
    return *this;
}

TextWriter& TextWriter::Ln() {
    // A plain newline and not std::endl, which would flush at each line.
    out_ << "\n";
    Check();
    WorkTurn();
    return *this;
}

void TextWriter::Close() {
    out_.flush();
    Check();
    out_.close();
    // Set before the test, so that the destructor does not close again after the exception.
    closed_ = true;
    if (out_.fail()) throw FileError(name_, 0, "could not be closed");
}

TextReader::TextReader(const std::string& fileName) : name_(fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw FileError(fileName, 0, "cannot be opened");
    // A regular file at once, then whatever came after its size was taken;
    // anything else as it comes.
    struct stat info {};
    const bool regular = ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    std::streamoff size = -1;
    if (regular) {
        // If the size cannot be taken it stays -1, and the text is read by the iterators alone.
        if (in.seekg(0, std::ios::end)) size = in.tellg();
        in.clear();
        in.seekg(0, std::ios::beg);
    }
    try {
        if (size > 0 && in) {
            data_.resize(static_cast<std::size_t>(size));
            in.read(data_.data(), size);
            // A file that shrank after its size was taken delivers fewer bytes; without this cut
            // the text would end in NUL bytes.
            data_.resize(static_cast<std::size_t>(in.gcount()));
            in.clear();
        }
        data_.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The stream's buffer throws on a read that fails (a directory).
        throw FileError(fileName, 0, "cannot be read");
    }
    DropByteOrderMark(data_);
}

// Reads a text already in memory; the name serves the error messages.
TextReader::TextReader(const std::string& fileName, std::string text) : name_(fileName), data_(std::move(text)) {
    DropByteOrderMark(data_);
}

// The cast keeps bytes from 0x80 up positive, so that none of them looks like the -1 of the end.
int TextReader::Peek() { return pos_ < data_.size() ? static_cast<unsigned char>(data_[pos_]) : -1; }

int TextReader::Get() {
    const int c = Peek();
    if (c < 0) return c;
    ++pos_;
    // Counted when the line end is consumed. Token stops before it, so an error about a word names
    // the line the word stands on.
    if (c == '\n') ++line_;
    return c;
}

void TextReader::SkipBlanks() {
    const char* d = data_.data();
    const std::size_t n = data_.size();
    std::size_t p = pos_;
    for (; p < n; ++p) {
        // Byte 26 counts as a blank here and in Eof, but not in Token or Eoln.
        const char c = d[p];
        if (c == '\n')
            ++line_;
        else if (c != ' ' && c != '\t' && c != '\r' && c != 26)
            break;
    }
    pos_ = p;
}

// Empty only at the end of the text, since SkipBlanks stops at a character that the loop takes.
// The number readers rely on this to report the end.
std::string TextReader::Token() {
    SkipBlanks();
    std::string t;
    for (int c = Peek(); c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n'; c = Peek()) t += static_cast<char>(Get());
    return t;
}

namespace {
[[noreturn]] void FailWord(const std::string& file, int line, const char* what, const std::string& word,
                           const std::string& problem) {
    // A number out of range is named as such; any other word is quoted.
    if (problem.find(" is too ") != std::string::npos)
        throw FileError(file, line, std::string("expected ") + what + ", but " + problem);
    throw FileError(file, line, std::string("expected ") + what + ", found " + QuoteShort(word));
}
}  // namespace

bool TextReader::PlainInt(int most, long long& value) {
    SkipBlanks();
    // An optional sign and at most `most` digits up to a blank, a line end or
    // the end: read in place. Anything else goes the way of the word.
    const std::size_t n = data_.size();
    // Works on a copy of the position: after a false result pos_ still stands at the start of the
    // word, and Token can read it whole. For 12.5 the scan stops at the point and gives up.
    std::size_t p = pos_;
    const bool negative = p < n && data_[p] == '-';
    if (p < n && (data_[p] == '-' || data_[p] == '+')) ++p;
    const std::size_t first = p;
    long long v = 0;
    while (p < n && p - first < static_cast<std::size_t>(most) && data_[p] >= '0' && data_[p] <= '9')
        v = v * 10 + (data_[p++] - '0');
    if (p == first || (p < n && data_[p] != ' ' && data_[p] != '\t' && data_[p] != '\r' && data_[p] != '\n'))
        return false;
    pos_ = p;
    value = negative ? -v : v;
    return true;
}

long long TextReader::ReadInt(const char* what) {
    long long plain = 0;
    // Eighteen digits always fit a long long, so the loop needs no overflow test. Longer words
    // take the checked way.
    if (PlainInt(18, plain)) return plain;
    const std::string t = Token();
    if (t.empty()) throw FileError(name_, line_, std::string("expected ") + what + ", found the end of the file");
    long long v = 0;
    const std::string problem = ParseIntWord(t, LLONG_MIN, LLONG_MAX, v);
    if (!problem.empty()) FailWord(name_, line_, what, t, problem);
    return v;
}

int TextReader::ReadInteger(const char* what) {
    long long plain = 0;
    // Nine digits reach 999999999 at most, below INT_MAX. A word such as 2000000000 has ten and is
    // checked by ParseIntWord.
    if (PlainInt(9, plain)) return static_cast<int>(plain);
    const std::string t = Token();
    if (t.empty()) throw FileError(name_, line_, std::string("expected ") + what + ", found the end of the file");
    long long v = 0;
    const std::string problem = ParseIntWord(t, INT_MIN, INT_MAX, v);
    if (!problem.empty()) FailWord(name_, line_, what, t, problem);
    return static_cast<int>(v);
}

double TextReader::ReadReal(const char* what) {
    const std::string t = Token();
    if (t.empty()) throw FileError(name_, line_, std::string("expected ") + what + ", found the end of the file");
    double v = 0;
    const std::string problem = ParseRealWord(t, v);
    if (!problem.empty()) FailWord(name_, line_, what, t, problem);
    return v;
}

std::string TextReader::ReadWord() { return Token(); }

// Returns the rest of the current line and drops each carriage return in it. A blank line and the
// end of the text both give an empty string.
std::string TextReader::ReadLine() {
    std::string s;
    for (int c = Peek(); c >= 0 && c != '\n'; c = Peek()) {
        Get();
        if (c != '\r') s += static_cast<char>(c);
    }
    if (Peek() == '\n') Get();
    return s;
}

void TextReader::ReadLn() {
    // ReadLine without keeping the text.
    const std::size_t end = data_.find('\n', pos_);
    // A last line without a line end moves to the end of the text and leaves the line count alone.
    if (end == std::string::npos) {
        pos_ = std::max(pos_, data_.size());
    } else {
        pos_ = end + 1;
        ++line_;
    }
    WorkTurn();
}

// True when only blanks are left, without consuming them. The scanned range is kept: after a scan
// from 10 to 50, any position between them is answered from it. This holds only while data_ keeps
// its text.
bool TextReader::Eof() {
    // Reading on through blanks seen by the last scan needs no new scan, so a
    // run of blank lines is scanned once, not once per line.
    if (pos_ < blankFrom_ || pos_ > blankTo_) {
        std::size_t p = pos_;
        while (p < data_.size() && (data_[p] == ' ' || data_[p] == '\t' || data_[p] == '\r' || data_[p] == '\n' || data_[p] == 26)) ++p;
        blankFrom_ = pos_;
        blankTo_ = p;
    }
    return blankTo_ >= data_.size();
}

// Also true at the end of the text. Blanks before the line end are passed over but not consumed,
// so a loop reading numbers up to Eoln is not misled by trailing ones.
bool TextReader::Eoln() {
    std::size_t p = pos_;
    while (p < data_.size() && (data_[p] == ' ' || data_[p] == '\t' || data_[p] == '\r')) ++p;
    return p >= data_.size() || data_[p] == '\n';
}

namespace {

// The length of the UTF-8 sequence at s[i] when it is a well-formed one of a
// character that prints, else 0.
std::size_t PrintableSequence(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c >= 0x20 && c < 0x7F) return 1;
    std::size_t n = 0;
    unsigned code = 0;
    // The lead byte gives the length and the top bits of the code. For E2 82 AC, n is 3 and code
    // starts at 2; the next bytes make it 0x82 and then 0x20AC, which is at least 0x800, so the
    // result is 3.
    if (c >= 0xC2 && c <= 0xDF) n = 2, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, code = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters;
    // C1 controls and the byte-order mark do not print.
    static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    if ((code >= 0x80 && code <= 0x9F) || code == 0xFEFF) return 0;
    return n;
}

std::string Escaped(const std::string& s) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = PrintableSequence(s, i)) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        // Only one byte is escaped before looking again, so a good sequence right after a bad byte
        // still prints.
        const unsigned char c = static_cast<unsigned char>(s[i++]);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace

std::string QuoteShort(const std::string& s, std::size_t most) {
    std::string out(1, '"');
    if (s.size() <= most) return out.append(Escaped(s)).append(1, '"');
    std::size_t cut = most;  // not inside a UTF-8 sequence
    // Looks at the first byte dropped and steps back while it continues a sequence, which has at
    // most three such bytes. With most = 4 and "abc" followed by E2 82 AC, cut goes from 4 to 3
    // and the sequence is left out whole.
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80; ++back) --cut;
    return out.append(Escaped(s.substr(0, cut))).append("...\" (").append(std::to_string(s.size())).append(" characters)");
}

namespace {
// A long number in a message: its first digits.
std::string ShownNumber(const std::string& word) { return word.size() <= 40 ? word : QuoteShort(word); }
}  // namespace

std::string ParseIntWord(const std::string& word, long long lo, long long hi, long long& value) {
    // An empty word starts at 1, past its end, and a lone sign has nothing after it, so both fail
    // as no integer.
    std::size_t i = word.empty() ? 1 : (word[0] == '+' || word[0] == '-') ? 1 : 0;
    bool digits = i < word.size();
    for (std::size_t k = i; k < word.size(); ++k)
        if (word[k] < '0' || word[k] > '9') digits = false;
    if (!digits) return QuoteShort(word) + " is not an integer";
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    const bool negative = word[0] == '-';
    // On overflow strtoll returns the end of its own range, which no comparison with the widest
    // limits would catch, so the sign tells which side was passed. 3000000000 does not overflow,
    // but is above hi when INT_MAX is the limit.
    if ((errno == ERANGE && !negative) || (errno != ERANGE && v > hi)) return ShownNumber(word) + " is too large";
    if (errno == ERANGE || v < lo) return ShownNumber(word) + " is too small";
    value = v;
    return "";
}

std::string ParseRealWord(const std::string& word, double& value) {
    char* end = nullptr;
    // strtod also accepts words such as inf and nan, which are refused below. An infinity without
    // the letter i comes from overflow, as in 1e999, and is reported as out of range.
    const double v = word.empty() ? 0 : std::strtod(word.c_str(), &end);
    // The whole word, and no NUL inside it.
    if (word.empty() || end != word.c_str() + word.size() || std::isnan(v) ||
        (std::isinf(v) && word.find_first_of("iI") != std::string::npos))
        return QuoteShort(word) + " is not a number";
    if (std::isinf(v)) return ShownNumber(word) + (v > 0 ? " is too large" : " is too small");
    value = v;
    return "";
}

void DropByteOrderMark(std::string& text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

// Removes spaces only; tabs and line ends stay.
std::string TrimBlanks(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    // Refuses two dots anywhere, so a..b fails while notes.txt passes.
    if (name.find("..") != std::string::npos) return false;
    if (name.find(':') != std::string::npos) return false;
    return true;
}

// Takes either kind of slash, whichever comes last; a path ending in one gives an empty name.
std::string StripFolder(const std::string& path) {
    const std::size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DataFileBase(const std::string& name) {
    std::string base = StripFolder(name);
    const std::size_t dot = base.find('.');
    // Removes the first dot and up to three characters after it: run.dat gives run. A name without
    // a dot stays whole.
    if (dot != std::string::npos) base.erase(dot, 4);
    return base;
}
