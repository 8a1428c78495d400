// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/teacher_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace portena {

namespace {

const QString NoName = QStringLiteral("ファイルの名前がありません。");
const QString NoFolder = QStringLiteral("保存先のフォルダがありません。");
const QString FolderInTheWay = QStringLiteral("その名前はフォルダです。ファイルの名前を指定してください。");
const QString LinkInTheWay = QStringLiteral("その名前はシンボリックリンクです。リンクの先には書きません。");
const QString NotAFile =
    QStringLiteral("その名前は装置・FIFO・ソケットなど、ふつうのファイルでないものです。書きません。");
const QString ReadOnlyFile = QStringLiteral("そのファイルは書きかえが禁止されています（読み取り専用）。");
const QString KeptName =
    QStringLiteral("記録ファイルかバックアップファイルの名前（%1）です。これらのファイルには書きません。");
const QString KeptFolder = QStringLiteral("記録フォルダとバックアップフォルダには、記録ファイルやバックアップファイルと"
                                          "同じ形の名前（%1）のファイルを作りません。");
const QString ChangedMeanwhile =
    QStringLiteral("書いているあいだに、ほかのプログラムがその名前のものを入れかえました。");
const QString WorkingFileChanged = QStringLiteral("書いているあいだに、作業用のファイルが入れかわりました。");
const QString CutShort =
    QStringLiteral("最後まで書けませんでした。ディスクがいっぱいか、取り外されたのかもしれません。");
// Joins the kept suffixes for the messages, e.g. ".REC・.dat".
const QString SuffixSeparator = QStringLiteral("・");
const QString DetailLayout = QStringLiteral("ファイル: %1\n理由: %2");
// The process id and the attempt number make the working name; with pid 4321 and attempt 0 it is
// ".portena-4321-0.part", hidden by its leading dot.
const QString WorkingNameLayout = QStringLiteral(".portena-%1-%2.part");
const QString WorkingSuffixLayout = QStringLiteral(".portena-%1-%2.%3");

// A working name taken by a file left behind (or another program's) is
// passed over; this many tries are plenty.
constexpr int WorkingNameTries = 100;
// A target's suffix longer than this is not kept on the working file.
constexpr qsizetype LongestWorkingSuffix = 8;
constexpr mode_t NewFileMode = 0666;      // less the umask, as any program makes a file
constexpr mode_t PrivateFileMode = 0600;  // until a replaced file's permissions are copied
// The permission bits with set-user-id, set-group-id and sticky, so the file type bits of st_mode
// are dropped before Found keeps the mode.
constexpr mode_t PermissionBits = 07777;

FileError FailureAt(const QString& path, const QString& reason)
{
    return {QStringLiteral("cannot write %1: %2").arg(path, reason), DetailLayout.arg(path, reason), reason};
}

bool SameFile(const struct stat& one, const struct stat& other)
{
    // Identity by device and inode, not by path: two hard links to one file compare equal, and a
    // file put under the same name by a rename does not.
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool HasKeptSuffix(const QString& name, const KeptFiles& kept)
{
    // Case-insensitive, so "notes.rec" matches a ".REC" suffix.
    for (const QString& suffix : kept.suffixes)
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

// Whether the open folder is one of the kept ones: by identity, or by path
// where a kept folder cannot be looked at.
bool IsKeptFolder(int folder, const QString& folderPath, const KeptFiles& kept)
{
    struct stat here {};
    // Where the open folder cannot be looked at, identity never matches and only the path
    // comparison below can refuse.
    const bool known = ::fstat(folder, &here) == 0;
    for (const QString& each : kept.folders) {
        if (each.isEmpty())
            continue;
        struct stat there {};
        if (::stat(QFile::encodeName(each).constData(), &there) == 0) {
            if (known && SameFile(here, there))
                return true;
        } else if (QDir::cleanPath(QDir(each).absolutePath()) == QDir::cleanPath(folderPath)) {
            return true;
        }
    }
    return false;
}

} // namespace

TeacherFile::TeacherFile(QString path, UniqueFd folder, QByteArray name, Found target)
    : path_(std::move(path)), folder_(std::move(folder)), name_(std::move(name)), target_(target)
{
}

// The moved-from object is left committed with no working name, so its destructor removes nothing
// the new owner still needs.
TeacherFile::TeacherFile(TeacherFile&& other) noexcept
    : path_(std::move(other.path_)), workingPath_(std::move(other.workingPath_)), folder_(std::move(other.folder_)),
      file_(std::move(other.file_)), name_(std::move(other.name_)), workingName_(std::exchange(other.workingName_, {})),
      target_(other.target_), committed_(std::exchange(other.committed_, true))
{
}

TeacherFile::~TeacherFile()
{
    if (!committed_)
        RemoveWorkingFile();
}

FileError TeacherFile::Failure(const QString& reason) const
{
    return FailureAt(path_, reason);
}

FileError TeacherFile::SystemFailure(int error) const
{
    return Failure(SystemReason(error));
}

FileResult<TeacherFile> TeacherFile::Begin(const QString& path, const KeptFiles& kept)
{
    const auto refuse = [&path](const QString& reason) {
        return std::unexpected(FailureAt(path, reason));
    };
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A NUL would cut the native name short, and a path ending in a slash has an empty file name.
    if (path.isEmpty() || path.contains(QChar(0)) || name.isEmpty())
        return refuse(NoName);
    const QString folderPath = info.absolutePath();
    // The folder is opened once and held; every later look, creation and rename is relative to
    // this descriptor, so it stays the same folder even if its path comes to name another.
    UniqueFd folder(RetryOnInterrupt(
        [&] { return ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.valid())
        return refuse(errno == ENOENT ? NoFolder : SystemReason(errno));

    const QByteArray nativeName = QFile::encodeName(name);
    const QString kinds = kept.suffixes.join(SuffixSeparator);
    Found target;
    struct stat facts {};
    // AT_SYMLINK_NOFOLLOW makes a link show up as a link instead of its target, so the S_ISLNK
    // test can refuse it.
    if (::fstatat(folder.get(), nativeName.constData(), &facts, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(facts.st_mode))
            return refuse(LinkInTheWay);
        if (S_ISDIR(facts.st_mode))
            return refuse(FolderInTheWay);
        if (!S_ISREG(facts.st_mode))
            return refuse(NotAFile);
        // An existing file with a kept suffix is refused in any folder; a new one only in a kept
        // folder, below.
        if (HasKeptSuffix(name, kept))
            return refuse(KeptName.arg(kinds));
        // AT_EACCESS checks with the effective ids, those the later rename and chmod run under.
        if (::faccessat(folder.get(), nativeName.constData(), W_OK, AT_EACCESS) < 0)
            return refuse(errno == EACCES ? ReadOnlyFile : SystemReason(errno));
        // What Commit needs: the mode and owners to copy onto the working file, and the identity
        // CheckTargetUnchanged compares with.
        target = {.exists = true,
                  .mode = quint32(facts.st_mode & PermissionBits),
                  .owner = facts.st_uid,
                  .group = facts.st_gid,
                  .device = quint64(facts.st_dev),
                  .inode = quint64(facts.st_ino)};
    } else if (errno != ENOENT) {
        // Any failure but a missing name refuses, since the target's state is then unknown.
        return refuse(SystemReason(errno));
    } else if (HasKeptSuffix(name, kept) && IsKeptFolder(folder.get(), folderPath, kept)) {
        return refuse(KeptFolder.arg(kinds));
    }

    TeacherFile file(path, std::move(folder), nativeName, target);
    // On failure the local file is destroyed here; its working name is still empty, so
    // RemoveWorkingFile does nothing.
    if (FileResult<> made = file.MakeWorkingFile(); !made)
        return std::unexpected(made.error());
    file.workingPath_ = QFileInfo(folderPath, QFile::decodeName(file.workingName_)).filePath();
    return file;
}

FileResult<> TeacherFile::MakeWorkingFile()
{
    const QString suffix = QFileInfo(QFile::decodeName(name_)).suffix();
    // A short suffix is kept on the working name: "list.csv" gives ".portena-4321-0.csv", while an
    // eleven-character suffix falls back to ".part".
    const bool keepSuffix = !suffix.isEmpty() && suffix.size() <= LongestWorkingSuffix;
    // Replacing: readable only by us until Commit copies the target's mode; new: 0666 less the
    // umask, its final permissions.
    const mode_t mode = target_.exists ? PrivateFileMode : NewFileMode;
    int error = EEXIST;
    // Only EEXIST moves on to the next attempt number; any other error stops at once, and after
    // the last try the error is EEXIST.
    for (int attempt = 0; attempt < WorkingNameTries && error == EEXIST; ++attempt) {
        const QString name = keepSuffix ? WorkingSuffixLayout.arg(::getpid()).arg(attempt).arg(suffix)
                                        : WorkingNameLayout.arg(::getpid()).arg(attempt);
        const QByteArray native = QFile::encodeName(name);
        // O_EXCL: never an existing file, nor through a link.
        UniqueFd fd(RetryOnInterrupt([&] {
            return ::openat(folder_.get(), native.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        }));
        if (fd.valid()) {
            file_ = std::move(fd);
            workingName_ = native;
            return {};
        }
        error = errno;
    }
    return std::unexpected(SystemFailure(error));
}

FileResult<> TeacherFile::Write(const QByteArray& bytes)
{
    qsizetype done = 0;
    // write may take fewer bytes than asked; done moves past them and the rest is written from
    // there.
    while (done < bytes.size()) {
        const ssize_t written = RetryOnInterrupt(
            [&] { return ::write(file_.get(), bytes.constData() + done, std::size_t(bytes.size() - done)); });
        if (written < 0)
            return std::unexpected(SystemFailure(errno));
        done += written;
    }
    return {};
}

FileResult<> TeacherFile::CheckEndsWith(const QByteArray& ending) const
{
    struct stat facts {};
    if (::fstat(file_.get(), &facts) < 0)
        return std::unexpected(SystemFailure(errno));
    // An empty file fails even when ending is empty, and a file shorter than ending cannot end
    // with it.
    if (facts.st_size < off_t(ending.size()) || facts.st_size == 0)
        return std::unexpected(Failure(CutShort));
    QByteArray tail(ending.size(), '\0');
    // The last ending.size() bytes: for a 1000-byte file and a 6-byte ending, read from offset
    // 994.
    const off_t from = facts.st_size - off_t(tail.size());
    const ssize_t read =
        RetryOnInterrupt([&] { return ::pread(file_.get(), tail.data(), std::size_t(tail.size()), from); });
    if (read < 0)
        return std::unexpected(SystemFailure(errno));
    if (tail != ending)
        return std::unexpected(Failure(CutShort));
    return {};
}

FileResult<> TeacherFile::CheckTargetUnchanged() const
{
    struct stat facts {};
    // A name still missing is fine only if it was missing at Begin; a vanished target counts as
    // changed.
    if (::fstatat(folder_.get(), name_.constData(), &facts, AT_SYMLINK_NOFOLLOW) < 0) {
        if (errno == ENOENT && !target_.exists)
            return {};
        return std::unexpected(errno == ENOENT ? Failure(ChangedMeanwhile) : SystemFailure(errno));
    }
    // A file that appeared since Begin, one that is no longer regular, or a different file under
    // the name are all refused.
    if (!target_.exists || !S_ISREG(facts.st_mode) || quint64(facts.st_dev) != target_.device
        || quint64(facts.st_ino) != target_.inode)
        return std::unexpected(Failure(ChangedMeanwhile));
    return {};
}

FileResult<> TeacherFile::Commit()
{
    // A writer given the working file's name wrote into this very file.
    struct stat ours {};
    struct stat named {};
    if (::fstat(file_.get(), &ours) < 0)
        return std::unexpected(SystemFailure(errno));
    // The working name must still be our open file; otherwise the rename would put whatever
    // replaced it in the target's place.
    if (::fstatat(folder_.get(), workingName_.constData(), &named, AT_SYMLINK_NOFOLLOW) < 0
        || !S_ISREG(named.st_mode) || !SameFile(ours, named))
        return std::unexpected(Failure(WorkingFileChanged));
    if (target_.exists) {
        // The owner where the system lets us (as root it does); a file of
        // ours otherwise. A change of owner drops set-id bits, so the
        // permissions come after.
        if ((ours.st_uid != target_.owner || ours.st_gid != target_.group)
            && ::fchown(file_.get(), target_.owner, target_.group) < 0
            && ::fchown(file_.get(), uid_t(-1), target_.group) < 0) {
            // Ours, then: only root gives a file away.
        }
        // A failed chmod ends Commit uncommitted, so the destructor removes the working file and
        // the target stays as it was.
        if (::fchmod(file_.get(), mode_t(target_.mode)) < 0)
            return std::unexpected(SystemFailure(errno));
    }
    // The contents reach the disk before the rename, so the target's name never points at data not
    // yet written.
    if (RetryOnInterrupt([&] { return ::fsync(file_.get()); }) < 0)
        return std::unexpected(SystemFailure(errno));
    // file_ is -1 after this, so a later RemoveWorkingFile only unlinks the name.
    if (const int error = file_.Close(); error != 0)
        return std::unexpected(SystemFailure(error));

    // Checked again after the slow fsync, just before the rename, to keep the window for a swap
    // small.
    if (FileResult<> unchanged = CheckTargetUnchanged(); !unchanged)
        return unchanged;
    // Stays -1 for an existing target, which always goes to the plain renameat below.
    int renamed = -1;
    if (!target_.exists) {
        // What came in the target's place since it was checked stays.
        renamed = ::renameat2(folder_.get(), workingName_.constData(), folder_.get(), name_.constData(),
                              RENAME_NOREPLACE);
        if (renamed < 0 && errno == EEXIST)
            return std::unexpected(Failure(ChangedMeanwhile));
    }
    // Where the file system cannot refuse to replace, the check above stands.
    if (renamed < 0 && (target_.exists || errno == EINVAL))
        renamed = ::renameat(folder_.get(), workingName_.constData(), folder_.get(), name_.constData());
    // Here land renameat's errors, and those of renameat2 other than EEXIST and EINVAL, which are
    // not tried again.
    if (renamed < 0)
        return std::unexpected(SystemFailure(errno));
    // Set at once after the rename: the working name no longer exists, and the destructor must not
    // unlink whatever takes that name later.
    committed_ = true;
    // The new name as durable as the contents; a folder that cannot be
    // synced (some file systems refuse) keeps its name all the same.
    if (RetryOnInterrupt([&] { return ::fsync(folder_.get()); }) < 0 && errno != EINVAL)
        return std::unexpected(SystemFailure(errno));
    return {};
}

void TeacherFile::RemoveWorkingFile()
{
    // No working file yet, or a moved-from object: nothing to remove.
    if (workingName_.isEmpty() || !folder_.valid())
        return;
    // The descriptor is closed first; unlinkat's result is ignored, as this runs from the
    // destructor.
    file_.Reset();
    (void)::unlinkat(folder_.get(), workingName_.constData(), 0);
}

FileResult<> WriteTeacherFile(const QString& path, const QByteArray& bytes, const KeptFiles& kept)
{
    // On any failure below, the TeacherFile goes out of scope uncommitted and its destructor
    // removes the working file.
    FileResult<TeacherFile> file = TeacherFile::Begin(path, kept);
    if (!file)
        return std::unexpected(file.error());
    if (FileResult<> written = file->Write(bytes); !written)
        return written;
    return file->Commit();
}

} // namespace portena
