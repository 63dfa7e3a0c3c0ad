/*
 * Saves a file by writing a uniquely named new file beside it, syncing that file and renaming it
 * over the old name. SavePieces carries both the whole-file and the append saves, and
 * SavedTextFile gathers its text in memory until Close hands it over. The names of new files stay
 * in a locked set from CreatePartFile to ReleasePartFile, and RemoveLeftoverPartFiles consults
 * that set before it deletes a file with this process's pid. The writing may run on a second
 * thread while the caller's message loop turns.
 */
#include "platform/safe_save.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <signal.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/work_turns.h"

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
            // With a limit of 10 and 25 bytes of text, this round writes at most 10; once the
            // limit is down to 0, the next round fails with ENOSPC, so part of the text is already
            // in the file, as with a disk that fills up.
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

// The new files of this process that are still being written.
std::mutex gLiveMutex;
// Absolute names, so that the spelling given at creation and the one the folder scan yields
// compare equal. gLiveMutex guards each access.
std::set<std::string> gLiveParts;

std::string AbsoluteName(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

// "." + the final name + ".part" + pid + "_" + counter. Where that is longer
// than the folder allows, the final name is cut (not inside a UTF-8
// character), so the new file fits wherever the final name does.
std::string PartName(const std::filesystem::path& target, unsigned counter) {
    const std::filesystem::path folder = target.parent_path();
    const std::string suffix = ".part" + std::to_string(::getpid()) + "_" + std::to_string(counter);
    long most = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (most <= 0) most = 255;
    std::string base = target.filename().string();
    // With a limit of 255 and the 11-byte suffix ".part1234_7", 243 bytes are left for the name
    // after the leading dot.
    const std::size_t room = static_cast<std::size_t>(std::max<long>(1, most - 1 - static_cast<long>(suffix.size())));
    if (base.size() > room) {
        // base[cut] is the first byte dropped: while it is a continuation byte (10xxxxxx), the cut
        // moves back to the start of its character.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return (folder / ("." + base + suffix)).string();
}

// The pid in a name of PartName's form, 0 when it is not one.
long PartNamePid(const std::string& fileName) {
    if (fileName.size() < 2 || fileName[0] != '.') return 0;
    const std::size_t underscore = fileName.rfind('_');
    const std::size_t part = fileName.rfind(".part", underscore);
    // ".a.txt.part1234_7" gives pid "1234" and counter "7"; ".part1234_7" is refused, as no final
    // name stands before the suffix.
    if (underscore == std::string::npos || part == std::string::npos || part == 0) return 0;
    const std::string pid = fileName.substr(part + 5, underscore - part - 5);
    const std::string counter = fileName.substr(underscore + 1);
    // Ten digits at most keep std::stol from overflowing a 64-bit long; the value may still exceed
    // pid_t, which the caller checks before it calls kill.
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(pid) || !digits(counter)) return 0;
    return std::stol(pid);
}

[[noreturn]] void Fail(const std::string& fileName, int err) {
    throw FileError(fileName, 0,
                    "could not be saved (" + std::string(std::strerror(err)) + "); " + UnchangedNote(fileName) + ".");
}

}  // namespace

int CreatePartFile(const std::string& fileName, std::string& partName) {
    const std::filesystem::path target(fileName);
    // Only a name already taken leads to another try, with the next counter; any other error
    // returns at once with the errno of open.
    for (int attempt = 0; attempt < 100; ++attempt) {
        partName = PartName(target, gCounter.fetch_add(1));
        const int fd = ::open(partName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Registered until ReleasePartFile, or RemoveLeftoverPartFiles in this process would
            // take the file for a leftover.
            const std::lock_guard<std::mutex> lock(gLiveMutex);
            gLiveParts.insert(AbsoluteName(partName));
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void ReleasePartFile(const std::string& partName) {
    const std::lock_guard<std::mutex> lock(gLiveMutex);
    gLiveParts.erase(AbsoluteName(partName));
}

bool WritePartBytes(int fd, const std::string& text) { return WriteAll(fd, text); }

std::string UnchangedNote(const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::exists(fileName, ec) ? "the earlier file of that name is unchanged"
                                                 : "no file of that name was written";
}

void RemoveLeftoverPartFiles(const std::string& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = PartNamePid(it->path().filename().string());
        if (pid <= 0) continue;
        std::error_code kind;
        // symlink_status does not follow links, so a link with a fitting name stays, as does a
        // folder.
        if (!std::filesystem::is_regular_file(it->symlink_status(kind)) || kind) continue;
        // A file with our own pid is a leftover when it is not in the live set: an earlier process
        // had the same number. For another pid, signal 0 sends nothing and only asks whether the
        // process exists; EPERM means that it does but may not be signalled by us.
        if (pid == ::getpid()) {
            const std::lock_guard<std::mutex> lock(gLiveMutex);
            if (gLiveParts.count(AbsoluteName(it->path().string()))) continue;
        } else if (pid > std::numeric_limits<pid_t>::max() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
            continue;  // another program of ours may still be writing it
        }
        leftovers.push_back(it->path());
    }
    for (const auto& p : leftovers) std::filesystem::remove(p, ec);
}

bool SameExistingFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    // Compares the files themselves, not the names, so another spelling, a symbolic link or a hard
    // link counts as the same file.
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

namespace {

// SaveWholeFile for a text in pieces, written one after another.
void SavePieces(const std::string& fileName, const std::vector<const std::string*>& pieces,
                const std::string& dataFileInUse) {
    if (SameExistingFile(fileName, dataFileInUse))
        throw TessavoError("\"" + fileName + "\" is the data file in use and is not overwritten: choose another name.");
    RefuseProtectedInput(fileName);

    std::string tempName;
    const int fd = CreatePartFile(fileName, tempName);
    if (fd < 0) Fail(fileName, errno);

    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(fileName.c_str(), &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);

    int err = 0;
    // A large file takes its time to reach the disk: the window turns meanwhile.
    WhileTurning([&] {
        for (const std::string* piece : pieces)
            if (!WriteAll(fd, *piece)) {
                // errno belongs to the thread, and this may be the worker, so the value is carried
                // out in err.
                err = errno;
                return;
            }
        // Synced before the rename, or a power cut could leave the name on a file whose bytes
        // never reached the disk.
        if (::fsync(fd) != 0) err = errno;
    });
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tempName.c_str(), fileName.c_str()) != 0) err = errno;
    if (err != 0) ::unlink(tempName.c_str());
    ReleasePartFile(tempName);
    if (err != 0) Fail(fileName, err);
}

void AppendPieces(const std::string& fileName, std::vector<const std::string*> pieces,
                  const std::string& dataFileInUse) {
    if (SameExistingFile(fileName, dataFileInUse))
        throw TessavoError("\"" + fileName + "\" is the data file in use and is not overwritten: choose another name.");
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw FileError(fileName, 0, "cannot be opened to add to it");
    std::string all(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) throw FileError(fileName, 0, "cannot be read to add to it");
    in.close();
    // The old content goes first. The pointer to the local `all` stays good because SavePieces
    // finishes before this returns.
    pieces.insert(pieces.begin(), &all);
    SavePieces(fileName, pieces, "");
}

}  // namespace

void SaveWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse) {
    SavePieces(fileName, {&text}, dataFileInUse);
}

void AppendWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse) {
    AppendPieces(fileName, {&text}, dataFileInUse);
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
    if (text_.size() >= kPieceBytes) NewPiece();
    return *this;
}

// Pieces of a few megabytes: a long text grows without copying itself.
void SavedTextFile::NewPiece() {
    full_.push_back(std::move(text_));
    text_.clear();
    // A piece is cut once it holds 4 MiB, so room for 5 MiB lets the last addition run up to 1 MiB
    // past the mark without a reallocation.
    text_.reserve(kPieceBytes + kPieceBytes / 4);
}

SavedTextFile& SavedTextFile::Ln() {
    text_ += "\n";
    if (text_.size() >= kPieceBytes) NewPiece();
    WorkTurn();
    return *this;
}

void SavedTextFile::Close() {
    if (closed_) return;
    // Set before the save, so a second Close after a failed one does not try again.
    closed_ = true;
    std::vector<const std::string*> pieces;
    for (const std::string& piece : full_) pieces.push_back(&piece);
    pieces.push_back(&text_);
    if (append_) AppendPieces(name_, pieces, dataFile_);
    else SavePieces(name_, pieces, dataFile_);
    // Giving back a large text to the system takes its time too.
    if (!full_.empty())
        WhileTurning([this] {
            // Swapping with an empty object gives the memory back; clear() would usually keep the
            // capacity.
            std::vector<std::string>().swap(full_);
            std::string().swap(text_);
        });
}
