#pragma once
// Saving a file that a user named: whole or not at all.
//
// The text goes to a new file in the same folder, is flushed and synced to the
// disk, and only then renamed over the old name. A failed write (full disk, no
// permission) removes the new file and leaves the earlier file whole.
#include <cstddef>
#include <string>
#include <vector>

// Writes `text` as the whole content of `fileName`. When `dataFileInUse` is
// given and names the same file, nothing is written and a TessavoError says
// so. Failures raise FileError; the earlier file is then unchanged.
void SaveWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse = "");

// The same for text added at the end of an existing file: the old content
// and `text` are saved together as a new file.
void AppendWholeFile(const std::string& fileName, const std::string& text, const std::string& dataFileInUse = "");

// True when both names lead to the same existing file.
bool SameExistingFile(const std::string& a, const std::string& b);

// A TextWriter for files a user named: collects the text and saves it with
// SaveWholeFile on Close(). Without Close() (an action ended by an error)
// nothing is written.
class SavedTextFile {
public:
    explicit SavedTextFile(std::string fileName, std::string dataFileInUse = "", bool append = false);
    SavedTextFile& Int(long long v, int width = 0);
    SavedTextFile& Real(double v, int width, int decimals);
    SavedTextFile& Str(const std::string& s);
    SavedTextFile& Ln();
    void Close();

private:
    void NewPiece();
    static constexpr std::size_t kPieceBytes = 4 << 20;
    std::string name_, dataFile_, text_;
    std::vector<std::string> full_;  // the pieces before text_
    bool append_, closed_ = false;
};

// The pieces of a save, for files written in steps (platform/work_file.h).
// A new file beside `fileName` under a temporary name of our own that fits
// wherever `fileName` does; -1 with errno set when it cannot be created.
int CreatePartFile(const std::string& fileName, std::string& partName);
// The new file was renamed or removed.
void ReleasePartFile(const std::string& partName);
// Writes all of `text` (the test byte limit applies); false with errno set.
bool WritePartBytes(int fd, const std::string& text);
// What a failed save left under `fileName`, for its message.
std::string UnchangedNote(const std::string& fileName);
// Removes the new files that a program of ours left in `folder` when it was
// killed while writing them; those of programs still running stay.
void RemoveLeftoverPartFiles(const std::string& folder);

// Test seam: a disk that is full after `bytes` more bytes (-1 = no limit).
// Every save after the limit fails as a full disk does.
void SetSaveByteLimitForTests(long long bytes);
