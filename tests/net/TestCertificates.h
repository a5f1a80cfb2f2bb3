// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

// The mail tests' certificate authority and server certificates (make-test-certs.sh
// beside this file, with the openssl command), and TLS pointed at that authority alone
// through SSL_CERT_FILE and SSL_CERT_DIR while the object lives (the test programs run
// without them otherwise).
class CTestCertificates {
public:
    CTestCertificates()
    {
        const std::string script = (std::filesystem::path(__FILE__).parent_path() / "make-test-certs.sh").string();
        CChildProcess make({"/bin/sh", script, m_dir.Path()}, {});
        m_bMade = make.Wait(20000) == 0;
        // The authority's file, and a folder without certificates in place of the
        // system's.
        UseHashedFolder(false);
    }
    ~CTestCertificates()
    {
        unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
    }
    CTestCertificates(const CTestCertificates&) = delete;
    CTestCertificates& operator=(const CTestCertificates&) = delete;

    bool IsMade() const { return m_bMade; }
    // The authority found as the system's store is: SSL_CERT_FILE unset, and a folder of
    // hashed names in SSL_CERT_DIR (the authority alone); back to the file with false.
    void UseHashedFolder(bool bHashed)
    {
        if (bHashed)
            unsetenv("SSL_CERT_FILE");
        else
            setenv("SSL_CERT_FILE", Path("ca.pem").c_str(), 1);
        setenv("SSL_CERT_DIR", bHashed ? Path("hashed").c_str() : m_dir.Path().c_str(), 1);
    }
    // ca.pem; server.pem and server.key (signed by the authority, for localhost); self.pem
    // and self.key (self-signed, for localhost).
    std::string Path(const char* pszName) const { return m_dir.Path() + "/" + pszName; }

private:
    CTempDir m_dir;
    bool m_bMade = false;
};
