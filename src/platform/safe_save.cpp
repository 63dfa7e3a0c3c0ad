#include "platform/safe_save.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"

namespace {

std::atomic<long long> gByteLimit{-1};
std::atomic<unsigned> gCounter{0};

// Writes all of `text` to `fd`; false with errno set on failure.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t want = text.size() - done;
        long long limit = gByteLimit.load();
        if (limit >= 0) {
            if (limit == 0) {
                errno = ENOSPC;
                return false;
            }
            if (static_cast<long long>(want) > limit) want = static_cast<std::size_t>(limit);
        }
        const ssize_t n = ::write(fd, text.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (limit >= 0) gByteLimit.store(limit - n);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void Fail(const std::string& fileName, int err) {
    throw FileError(fileName, 0,
                    "could not be saved (" + std::string(std::strerror(err)) +
                        "); an earlier file of that name is unchanged.");
}

}  // namespace

bool SameExistingFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

void SaveWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse) {
    if (SameExistingFile(fileName, dataFileInUse))
        throw TessavoError("\"" + fileName + "\" is the data file in use and is not overwritten: choose another name.");
    RefuseProtectedInput(fileName);

    const std::filesystem::path target(fileName);
    const std::filesystem::path folder = target.parent_path();
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const std::filesystem::path temp =
            folder / ("." + target.filename().string() + ".part" + std::to_string(::getpid()) + "_" +
                      std::to_string(gCounter.fetch_add(1)));
        tempName = temp.string();
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) Fail(fileName, errno);
    }
    if (fd < 0) Fail(fileName, EEXIST);

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);

    int err = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tempName.c_str(), fileName.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tempName.c_str());
        Fail(fileName, err);
    }
}

void AppendWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse) {
    if (SameExistingFile(fileName, dataFileInUse))
        throw TessavoError("\"" + fileName + "\" is the data file in use and is not overwritten: choose another name.");
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw FileError(fileName, 0, "cannot be opened to add to it");
    std::string all(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw FileError(fileName, 0, "cannot be read to add to it");
    in.close();
    SaveWholeFile(fileName, all + text);
}

void SetSaveByteLimitForTests(long long bytes) { gByteLimit.store(bytes); }

SavedTextFile::SavedTextFile(std::string fileName, std::string dataFileInUse, bool append)
    : name_(std::move(fileName)), dataFile_(std::move(dataFileInUse)), append_(append) {}

SavedTextFile& SavedTextFile::Int(long long v, int width) {
    text_ += FormatInt(v, width);
    return *this;
}

SavedTextFile& SavedTextFile::Real(double v, int width, int decimals) {
    text_ += FormatReal(v, width, decimals);
    return *this;
}

SavedTextFile& SavedTextFile::Str(const std::string& s) {
    text_ += s;
    return *this;
}

SavedTextFile& SavedTextFile::Ln() {
    text_ += "\n";
    return *this;
}

void SavedTextFile::Close() {
    if (closed_) return;
    closed_ = true;
    if (append_) AppendWholeFile(name_, text_, dataFile_);
    else SaveWholeFile(name_, text_, dataFile_);
}
