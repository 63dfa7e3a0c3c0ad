#pragma once
// Work files that a run writes in steps (the confidence files, the count
// files, "temp_indO.dat"): whole or not at all.
//
// The text goes to a new file in the same folder; only when the file is
// complete and its run has ended is it flushed, synced and renamed over its
// name. A run that is killed or fails leaves the earlier file whole, and a
// failed write removes the new file at once.
#include <map>
#include <memory>
#include <string>

class WorkFile {
public:
    // continueOld: the text starts with the content of the earlier file.
    // Raises FileError when the new file cannot be made.
    explicit WorkFile(std::string fileName, bool continueOld = false);
    ~WorkFile();  // removes the new file unless it was committed
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    WorkFile& Int(long long v, int width = 0);
    WorkFile& Real(double v, int width, int decimals);
    WorkFile& Str(const std::string& s);
    WorkFile& Ln();

    // The text so far into the new file; with `close`, the descriptor is
    // given back until the next write.
    void Flush(bool close = false);
    // Flush, sync and rename over the name.
    void Commit();
    // Removes the new file; the earlier one stays.
    void Abandon();

    const std::string& Name() const { return name_; }
    const std::string& PartName() const { return part_; }
    // False once committed, removed or failed.
    bool Writable() const { return !done_; }

private:
    [[noreturn]] void Fail(int err);
    std::string name_, target_, part_, buffer_;
    int fd_ = -1;
    bool done_ = false;
};

// The work files of the run in progress, by name. Within a RunFilesScope a
// file that is complete waits for the end of the outermost scope; outside
// any, it is renamed at once.
class RunFiles {
public:
    RunFiles();
    // A work file: new (an unfinished text of this name is dropped), or
    // continuing the text so far (this run's, else the earlier file's).
    WorkFile& Open(const std::string& name, bool continueOld = false);
    // The text of `name` is complete as it stands (a later Open may add to it).
    // Within a scope the text goes to the new file at once; `keepOpen` keeps
    // the file open for the next text instead (its text waits in memory up to
    // the buffer's size, and goes to the file when it is read or renamed).
    void Complete(const std::string& name, bool keepOpen = false);
    // Drops the new text of `name`; the earlier file stays.
    void Abandon(const std::string& name);
    // The file that holds the text of `name` now: the new one while it is open.
    std::string ReadName(const std::string& name);

private:
    friend class RunFilesScope;
    struct Entry {
        std::unique_ptr<WorkFile> file;
        bool complete = false;
    };
    struct Files {
        std::map<std::string, Entry> entries;
        int depth = 0;
    };
    std::shared_ptr<Files> files_;
};

// A run of the files' owner. The outermost scope first clears what killed
// runs left; when it is left through Finish, the complete files are renamed
// over their names and the others removed, and when it is left through an
// error, every new file is removed.
class RunFilesScope {
public:
    explicit RunFilesScope(RunFiles& files);
    ~RunFilesScope();
    RunFilesScope(const RunFilesScope&) = delete;
    RunFilesScope& operator=(const RunFilesScope&) = delete;
    // Raises the first FileError of the renames after trying them all.
    void Finish();

private:
    RunFiles& files_;
    bool finished_ = false;
};
