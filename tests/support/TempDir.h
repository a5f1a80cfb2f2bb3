// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder for one test, removed afterwards.
class CTempDir {
public:
    CTempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer data()
        // gives.
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrelon-test-XXXXXX").string();
        // Without a folder no test can run, so the process stops.
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_strPath = pattern;
    }
    ~CTempDir()
    {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing; cleanup failures are ignored.
        std::filesystem::remove_all(m_strPath, ec);
    }
    // Copies are forbidden so one folder is removed exactly once.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};
