#pragma once

#include "ui/core/platform.h"

#include <array>

namespace portena {

// Sequential CP932 files on the real disk. Every line written is flushed and
// fsync'ed before WriteLine returns; a line that cannot be written whole is
// taken back, so a file never ends in a torn line.
class DiskFiles final : public Files {
public:
    DiskFiles(QString programFolder, QString drivesRoot);
    ~DiskFiles() override;

    void Open(int handle, const QString& path, OpenMode mode) override;
    QString ReadLine(int handle) override;
    bool AtEnd(int handle) override;
    void WriteLine(int handle, const QString& text) override;
    void Close(int handle) override;
    QString ProgramFolder() const override { return programFolder_; }
    QStringList ListFiles(const QString& folder, const QString& pattern) override;

private:
    struct Slot;
    Slot& SlotOf(int handle);

    QString programFolder_;
    QString drivesRoot_;
    std::array<Slot*, 3> slots_{};
};

} // namespace portena
