// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

#include "persistence/KnownFolders.h"


enum class EDataFolder { userAppData, commonAppData };

// Where the data file lives: the per-user data folder "<known folder>/Olvar
// Zavodivov/Kestrelon/", the program's folder when there are no per-user folders, or
// an override of the folder or of the whole path from the registry or the command
// line. Folder results end in '/'. Failures are system error codes (0 is success).
//
// Paths of any length up to the system's limit work as they are: paths of 260
// characters or more need no special prefix.
class CDataLocation {
public:
    // Sets the known folders and works out, once, whether per-user folders are used:
    // the per-user folder can be created and a common one is named.
    void SetKnownFolders(const CKnownFolders& folders);
    const CKnownFolders& GetKnownFolders() const { return m_folders; }

    // The known folder followed by the company and program folders; created when
    // bCreate, else path not found when missing.
    static int DataSubfolder(const std::string& strKnownFolder, bool bCreate, std::string& strOut);
    int GetDataFolder(EDataFolder kind, bool bCreate, std::string& strOut);
    // The folder of GetDataFolder, then the base name (the program's name when empty)
    // and the extension ("dat" when empty).
    int GetDataFilePath(EDataFolder kind, const std::string& strBase, const std::string& strExt, bool bCreate,
                        std::string& strOut);
    // The data file used everywhere: the path override, else the per-user one.
    int GetUserDataFilePath(bool bCreate, std::string& strOut);
    // The company and program folders below the documents folder.
    int GetDocumentsDataFolder(bool bCreate, std::string& strOut) const;

    // The overrides as the settings stored them: the "UserDataFolder" and
    // "UserDataFilePath" values of the registry's CurrentVersion key, and the key's path
    // for the error's source text.
    struct CStoredOverrides {
        std::string strKeyPath;
        std::string strFolder;
        std::string strFile;
    };
    // Start-up: the stored overrides, replaced by the "/UserDataFolder:" and
    // "/UserDataFilePath:" switches of the command line. A folder that does not exist
    // throws CSystemErrorException 3, a file that does not exist 2, with the source as data.
    void ApplyOverrides(const CStoredOverrides& stored, const std::string& strCommandLine);
    // The value of a switch ("/" is put in front unless it starts with "/" or "-";
    // case is ignored): after the colon up to the next blank, or within double quotes.
    static bool FindSwitch(const std::string& strCommandLine, std::string_view switchName, std::string& strValue);

    std::string m_strUserDataFolder;
    std::string m_strUserDataFilePath;
    bool m_bPerUserFolders = false;

private:
    CKnownFolders m_folders;
    std::string m_strUserCache;
    std::string m_strCommonCache;
};
