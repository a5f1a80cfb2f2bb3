// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the data file, its recovery, version backups, back-up and
// restore, the move of files of old versions, and the start-up overrides.
#include <dirent.h>

#include "Version.h"
#include "persistence/Archive.h"
#include "persistence/DataFilePrompts.h"
#include "persistence/ExitProgram.h"
#include "persistence/FileException.h"
#include "persistence/DataFileIo.h"
#include "platform/ErrorCodes.h"
#include "platform/FileOps.h"
#include "persistence/SystemErrorException.h"
#include "persistence/VersionBackup.h"
#include "platform/MessageFormat.h"
#include "platform/SystemMessages.h"
#include "resources/StringTable.h"
#include "settings/AppPrefs.h"

namespace {
constexpr unsigned kFatalReadError = 25241;
constexpr unsigned kRecoveryQuestion = 25242;
// The registry section holding the last-run version and the data location overrides.
constexpr const char* kCurrentVersion = "CurrentVersion";
using EIcon = CDataFilePrompts::EIcon;
}  // namespace

void CAppPrefs::StartUp(const std::string& strCommandLine)
{
    // A missing value reads as 0.
    m_dwLastRunVersion = ReadInt(kCurrentVersion, "Version", 0);
    // Written only when it differs: the registry then records this version, while
    // m_dwLastRunVersion keeps the previous one for Load.
    if (m_dwLastRunVersion != m_dwAppVersion)
        WriteInt(kCurrentVersion, "Version", m_dwAppVersion);
    m_location.ApplyOverrides({KeyPath(), ReadString(kCurrentVersion, "UserDataFolder"),
                               ReadString(kCurrentVersion, "UserDataFilePath")},
                              strCommandLine);
}

void CAppPrefs::LoadFrom(const std::string& strPath)
{
    // Reset before every read, so that values from an earlier attempt are not carried over; 0
    // means the file recorded no writer version.
    m_dwFileFormat = FORMAT_VERSION;
    m_dwFileAppVersion = 0;
    const std::string bytes = ReadWholeFile(strPath);
    // An empty file counts as damaged and goes to the recovery question instead of loading
    // nothing.
    if (bytes.empty())
        throw CSystemErrorException(ERROR_INVALID_DATA);
    CArchive ar(bytes, strPath);
    Serialize(ar);
}

bool CAppPrefs::RestoreVersionBackup(const std::string& strPath)
{
    const std::string backup = VersionBackupPath(strPath, m_dwAppVersion);
    std::uint64_t nSize = 0;
    // A backup that is missing, of unknown size or empty counts as no backup.
    if (!FileExists(backup) || !FileSize(backup, nSize) || nSize == 0)
        return false;
    // A failed copy throws, and LoadDataFile turns that into a fatal error.
    if (const int code = CopyFile(backup, strPath, true); code != 0)
        throw CFileException::FromSystemError(code, strPath);
    return true;
}

void CAppPrefs::SetAsideDamagedFile(const std::string& strPath)
{
    std::uint64_t nSize = 0;
    // An empty damaged file holds nothing worth keeping and is deleted.
    if (FileSize(strPath, nSize) && nSize == 0) {
        if (const int code = DeleteFile(strPath); code != 0)
            throw CFileException::FromSystemError(code, strPath);
        return;
    }
    // A file another version wrote goes to that version's backup. Never to this
    // version's backup, which is what the next step restores, and never deleted:
    // whatever cannot go to a version backup is kept as "<file>.broken".
    if (m_dwLastRunVersion != m_dwAppVersion && MakeVersionBackup(strPath, m_dwLastRunVersion, true))
        return;
    if (const int code = MoveFile(strPath, strPath + ".broken", true); code != 0)
        throw CFileException::FromSystemError(code, strPath);
}

void CAppPrefs::ReportFatalLoadError(const std::string& strPath, const std::string& strError)
{
    // Without prompts the program ends without a message.
    if (m_pPrompts) {
        m_pPrompts->ShowMessage(
            FormatInserts(LoadString(kFatalReadError), {strPath, strError, kestrelon::version::kAppName}),
            EIcon::error);
    }
    throw CExitProgram{1};
}

bool CAppPrefs::LoadDataFile()
{
    std::string path;
    try {
        const int code = m_location.GetUserDataFilePath(false, path);
        // Any other failure to resolve the path is fatal through the outer catch.
        if (code == ERROR_PATH_NOT_FOUND)
            return true;  // no data folder yet: the defaults stand
        if (code != 0)
            throw CFileException::FromSystemError(code, path);

        bool bRestored = false;
        // A missing data file is replaced by this version's backup if there is one; otherwise the
        // defaults stand.
        if (!FileExists(path)) {
            if (!RestoreVersionBackup(path))
                return true;
            bRestored = true;
        }
        // At most two reads: the file, then after the recovery question the restored backup; a
        // failure of the restored backup is fatal.
        for (;;) {
            try {
                LoadFrom(path);
                break;
            } catch (const CAppException& e) {
                if (bRestored) {
                    // The backup is damaged too: out of the way with it, and stop.
                    if (FileExists(path)) {
                        if (const int nDelete = DeleteFile(path); nDelete != 0)
                            throw CFileException::FromSystemError(nDelete, path);
                    }
                    const std::string backup = VersionBackupPath(path, m_dwAppVersion);
                    // The result is not checked; the backup is renamed so it is not restored again
                    // on a later start.
                    MoveFile(backup, backup + ".bak", true);
                    // Does not return, so a failing restored backup never reaches the question
                    // below.
                    ReportFatalLoadError(path, e.GetErrorMessage());
                }
                std::string text = e.GetErrorMessage();
                if (text.empty())
                    text = SystemMessageText(ERROR_INVALID_DATA);
                const std::string question = FormatInserts(LoadString(kRecoveryQuestion), {path, text});
                // No prompts, or Cancel, ends the program with code 1.
                if (!m_pPrompts || !m_pPrompts->AskOkCancel(question, EIcon::exclamation))
                    throw CExitProgram{1};
                SetAsideDamagedFile(path);
                if (!RestoreVersionBackup(path))
                    return true;  // the values read so far, the defaults for the rest
                bRestored = true;
            }
        }
        // A version backup is made when the version changed or the file's format differs, tagged
        // with the file's writer version, or with the last-run version when the file recorded
        // none.
        if (m_dwLastRunVersion != m_dwAppVersion || m_dwFileFormat != FORMAT_VERSION)
            MakeVersionBackup(path, m_dwFileAppVersion != 0 ? m_dwFileAppVersion : m_dwLastRunVersion, false);
        return true;
    } catch (const CAppException& e) {
        // Any application error above, including a failed set-aside or a failed restore copy, ends
        // the program.
        ReportFatalLoadError(path, e.GetErrorMessage());
    }
}

bool CAppPrefs::SaveDataFile()
{
    try {
        std::string path;
        if (const int code = m_location.GetUserDataFilePath(true, path); code != 0)
            throw CFileException::FromSystemError(code, path);
        CArchive ar(path);
        Serialize(ar);
        // Never in place: a crash or a full disk mid-save must not cost the monitors.
        WriteFileAtomically(path, ar.Buffer());
        return true;
    } catch (const CAppException& e) {
        // The settings in memory are left as they are, so a later save can try again.
        if (m_pPrompts)
            m_pPrompts->ShowMessage(e.GetErrorMessage(), EIcon::exclamation);
        return false;
    }
}

int CAppPrefs::BackUpDataFile(const std::string& strTarget)
{
    std::string path;
    // A path error comes back as the code itself.
    if (const int code = m_location.GetUserDataFilePath(false, path); code != 0)
        return code;
    return CopyFile(path, strTarget, true);
}

int CAppPrefs::RestoreDataFile(const std::string& strSource)
{
    std::string path;
    if (const int code = m_location.GetUserDataFilePath(true, path); code != 0)
        return code;
    if (const int code = CopyFile(strSource, path, true); code != 0)
        return code;
    // m_bModified is cleared so no pending change is written over the copied file, and
    // SetModified(true) from counter updates no longer sets it again.
    m_bNoSave = 1;
    m_bModified = 0;
    return 0;
}

void CAppPrefs::MoveOldDataFiles()
{
    const std::string& program = m_location.GetKnownFolders().m_strProgramFolder;
    const std::string name = kestrelon::version::kAppName;
    const std::string from = program + "/";
    // Nothing to move unless the program folder is known and holds the data file.
    if (program.empty() || !FileExists(from + name + ".dat"))
        return;
    std::string folder;
    // If the data folder resolves to the program folder itself, there is nothing to move.
    if (m_location.GetDataFolder(EDataFolder::userAppData, true, folder) != 0 || folder == from)
        return;
    DIR* dir = opendir(program.c_str());
    if (!dir)
        return;
    // Every "<name>.dat*" file; the first failure stops the move.
    const std::string prefix = name + ".dat";
    for (dirent* entry; (entry = readdir(dir)) != nullptr;) {
        const std::string file = entry->d_name;
        // rfind at position 0 tests for the prefix, so "<name>.dat.bak" matches as well as
        // "<name>.dat".
        if (file.rfind(prefix, 0) != 0 || !FileExists(from + file))
            continue;
        // Files already moved stay in the new folder.
        if (MoveFile(from + file, folder + file, false) != 0)
            break;
    }
    closedir(dir);
}

void CAppPrefs::MoveOldLogFile()
{
    std::string folder;
    if (m_location.GetDataFolder(EDataFolder::userAppData, true, folder) != 0)
        return;
    // The log keeps its own file name, or the default one when the path has none.
    std::string name = NameOf(m_log.m_strPath);
    if (name.empty())
        name = std::string(kestrelon::version::kAppName) + ".log";
    const std::string target = folder + name;
    // Already in the data folder: nothing to do.
    if (target == m_log.m_strPath)
        return;
    // The path switches to the new folder when there is no old file or the move worked; if the
    // move fails, logging stays at the old path.
    if (!FileExists(m_log.m_strPath) || MoveFile(m_log.m_strPath, target, false) == 0)
        m_log.m_strPath = target;
}
