// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The folders the data location is built on. An empty one cannot be obtained.
struct CKnownFolders {
    std::string m_strUserAppData;    // per-user application data: $XDG_DATA_HOME
    std::string m_strCommonAppData;  // common application data: the first of $XDG_DATA_DIRS
    std::string m_strDocuments;      // the user's documents folder (xdg-user-dirs)
    std::string m_strProgramFolder;  // the folder of the program file

    // The folders of this user and this program, from the environment.
    static CKnownFolders FromEnvironment();
    // XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Documents.
    static std::string DocumentsFolder();
};
