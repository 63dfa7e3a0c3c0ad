/*
 * Collects the text of a work file in a buffer, spills it into a new file beside the target and
 * renames that file over the target on Commit; on failure or destruction without a commit the new
 * file is removed. RunFiles keeps these files by name, and RunFilesScope counts nested scopes in a
 * shared depth, so that renames wait for the outermost Finish. If the outermost scope ends without
 * Finish, clearing the map destroys the entries and with them their new files.
 */
#include "platform/work_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

namespace {

// Text waits in memory up to this size before it goes to the new file.
constexpr std::size_t kBufferBytes = 1 << 16;

std::string Absolute(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

}  // namespace

// target_ is built from name_, which is declared before it and so already holds the moved text.
// Being absolute, it stays put if the working directory changes later.
WorkFile::WorkFile(std::string fileName, bool continueOld) : name_(std::move(fileName)), target_(Absolute(name_)) {
    RefuseProtectedInput(name_);
    std::error_code ec;
    if (std::filesystem::is_directory(target_, ec))
        throw FileError(name_, 0, "cannot be written (" + std::string(std::strerror(EISDIR)) + ")");
    fd_ = CreatePartFile(target_, part_);
    if (fd_ < 0) throw FileError(name_, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")");
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) (void)::fchmod(fd_, old.st_mode & 07777);
    if (continueOld) {
        std::ifstream in(target_, std::ios::binary);
        if (in) {
            buffer_.assign(std::istreambuf_iterator<char>(in), {});
            if (in.bad()) {
                // A constructor that throws gets no destructor call, so the new file is removed
                // here.
                Abandon();
                throw FileError(name_, 0, "cannot be read to add to it");
            }
        }
    }
}

WorkFile::~WorkFile() { Abandon(); }

WorkFile& WorkFile::Str(const std::string& s) {
    if (done_) throw FileError(name_, 0, "is no longer open for writing");
    buffer_ += s;
    if (buffer_.size() >= kBufferBytes) Flush();
    return *this;
}

WorkFile& WorkFile::Int(long long v, int width) { return Str(FormatInt(v, width)); }

WorkFile& WorkFile::Real(double v, int width, int decimals) { return Str(FormatReal(v, width, decimals)); }

WorkFile& WorkFile::Ln() { return Str("\n"); }

void WorkFile::Flush(bool close) {
    if (done_) return;
    if (fd_ < 0 && !buffer_.empty()) {
        // An earlier Flush(true) closed the file; O_APPEND puts the new text after what it holds.
        fd_ = ::open(part_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
    }
    if (!buffer_.empty()) {
        if (!WritePartBytes(fd_, buffer_)) Fail(errno);
        buffer_.clear();
    }
    if (close && fd_ >= 0) {
        const int fd = fd_;
        // Cleared before close, so that Abandon, called by Fail, does not close the same number
        // twice.
        fd_ = -1;
        if (::close(fd) != 0) Fail(errno);
    }
}

void WorkFile::Commit() {
    if (done_) return;
    Flush();
    if (fd_ < 0) {
        // After Flush(true) with nothing new in the buffer no descriptor is open, and fsync needs
        // one.
        fd_ = ::open(part_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
    }
    if (::fsync(fd_) != 0) Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    if (::rename(part_.c_str(), target_.c_str()) != 0) Fail(errno);
    ReleasePartFile(part_);
    // Set last: until here a Fail still makes Abandon remove the new file.
    done_ = true;
}

void WorkFile::Abandon() {
    if (done_) return;
    done_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(part_.c_str());
    ReleasePartFile(part_);
    buffer_.clear();
}

// err comes by value, because the close and unlink in Abandon may change errno before the message
// is made.
void WorkFile::Fail(int err) {
    Abandon();
    throw FileError(name_, 0,
                    "could not be written (" + std::string(std::strerror(err)) + "); the new text was removed and " +
                        UnchangedNote(target_) + ".");
}

// Copies of a RunFiles share one map and one depth.
RunFiles::RunFiles() : files_(std::make_shared<Files>()) {}

WorkFile& RunFiles::Open(const std::string& name, bool continueOld) {
    auto& entries = files_->entries;
    auto it = entries.find(name);
    if (it != entries.end()) {
        if (continueOld && it->second.file->Writable()) {
            it->second.complete = false;
            return *it->second.file;
        }
        entries.erase(it);  // its new text is dropped
    }
    // Built before the map gets its entry: if the constructor throws, no entry without a file
    // stays behind.
    auto file = std::make_unique<WorkFile>(name, continueOld);
    WorkFile& w = *file;
    entries[name] = Entry{std::move(file), false};
    return w;
}

void RunFiles::Complete(const std::string& name, bool keepOpen) {
    auto& entries = files_->entries;
    auto it = entries.find(name);
    if (it == entries.end()) return;
    if (files_->depth > 0) {
        it->second.complete = true;
        // Text that more text follows soon waits in memory up to the
        // buffer's size, as it does while the file is open.
        if (!keepOpen) it->second.file->Flush(true);
        return;
    }
    // Out of the map first, so a Commit that throws leaves no entry for the name.
    std::unique_ptr<WorkFile> file = std::move(it->second.file);
    entries.erase(it);
    file->Commit();
}

void RunFiles::Abandon(const std::string& name) { files_->entries.erase(name); }

std::string RunFiles::ReadName(const std::string& name) {
    auto it = files_->entries.find(name);
    if (it == files_->entries.end() || !it->second.file->Writable()) return name;
    // Text still in the buffer would be missing for a reader of the new file.
    it->second.file->Flush();
    return it->second.file->PartName();
}

RunFilesScope::RunFilesScope(RunFiles& files) : files_(files) {
    if (files_.files_->depth++ == 0) RemoveLeftoverPartFiles(".");
}

RunFilesScope::~RunFilesScope() {
    if (finished_) return;
    // An inner scope left by an error only counts down; the outermost one decides about the files.
    if (--files_.files_->depth == 0) files_.files_->entries.clear();
}

void RunFilesScope::Finish() {
    if (finished_) return;
    // Set before anything can throw, or the destructor would count down a second time.
    finished_ = true;
    if (--files_.files_->depth > 0) return;
    auto entries = std::move(files_.files_->entries);
    files_.files_->entries.clear();
    std::optional<FileError> first;
    for (auto& [name, entry] : entries) {
        if (!entry.complete) continue;  // removed with the map
        try {
            entry.file->Commit();
        } catch (const FileError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}
