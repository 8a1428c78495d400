#pragma once

#include "platform/drive_paths.h"
#include "platform/platform.h"

#include <QByteArray>
#include <array>

namespace portena {

// Sequential CP932 files on the real disk. Every line written is flushed and
// fsync'ed before WriteLine returns; a line that cannot be written whole is
// taken back, so a file never ends in a torn line. Other programs may append
// to the same file at the same time: each line goes down in one appending
// write under a lock on the file. Every failure carries a detail with the
// folder as the file system sees it and the system's reason.
class DiskFiles final : public Files {
public:
    DiskFiles(QString programFolder, QString drivesRoot,
              QString configurationFolder = DefaultConfigurationFolder());
    ~DiskFiles() override;
    DiskFiles(const DiskFiles&) = delete;
    DiskFiles& operator=(const DiskFiles&) = delete;

    void Open(int handle, const QString& path, OpenMode mode) override;
    QString ReadLine(int handle) override;
    bool AtEnd(int handle) override;
    LinePart ReadLinePart(int handle, qsizetype maxBytes) override;
    void WriteLine(int handle, const QString& text) override;
    void Close(int handle) override;
    QString ProgramFolder() const override { return programFolder_; }
    QStringList ListFiles(const QString& folder, const QString& pattern) override;
    // From the program's folder, or the configuration folder when there is
    // none there; UTF-8 or CP932.
    QStringList ReadSettingLines(const QString& name, int count) override;

private:
    struct Slot {
        bool open = false;
        OpenMode mode = OpenMode::Input;
        QString path;
        int fd = -1;
        // Input is read a block at a time as lines are asked for, so a huge
        // file costs no more memory than the lines taken from it.
        QByteArray buffer;
        qsizetype position = 0;   // the next unread byte of buffer
        bool drained = false;     // the file has given its last byte
        QByteArray createdAs;     // the name on disk when this open created the file
    };
    static constexpr std::size_t SlotCount = std::size_t(BackupHandle) + 1;

    Slot& SlotOf(int handle);
    Slot& ReadableSlot(int handle);
    static bool Buffered(Slot& slot);
    static void TakeLineEnd(Slot& slot);
    static QByteArray TakeLine(Slot& slot, qsizetype limit, bool& ended);
    void EnsureDriveFolder(const QString& drivePath) const;
    // The bytes that name the path on disk: its name in UTF-8, or in CP932
    // when only such a file is there. Throws when the path cannot be mapped.
    QByteArray NativePath(const QString& path) const;
    // The folder a file's path lies in, as the file system sees it.
    QString FolderOf(const QString& path) const;
    [[noreturn]] void FailAt(const char* what, const QString& path, int error) const;

    QString programFolder_;
    QString drivesRoot_;
    QString configurationFolder_;
    std::array<Slot, SlotCount> slots_{};   // index 0 is not a handle
};

} // namespace portena
