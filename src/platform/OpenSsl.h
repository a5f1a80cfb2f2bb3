// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <string>

// Every function of the TLS library that the program calls. Macros of its headers such
// as SSL_CTX_set_mode or BIO_set_retry_read stand for SSL_CTX_ctrl, BIO_set_flags and the
// like, which are called here instead.
#define KESTRELON_OPENSSL_FUNCTIONS(X)                                                                        \
    X(TLS_client_method)                                                                                      \
    X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_ctrl) X(SSL_CTX_set_options) X(SSL_CTX_set_verify)               \
    X(SSL_CTX_set_default_verify_paths) X(SSL_CTX_load_verify_dir)                                            \
    X(SSL_new) X(SSL_free) X(SSL_ctrl) X(SSL_set_bio) X(SSL_get0_param) X(SSL_set1_host)                      \
    X(SSL_set_connect_state) X(SSL_do_handshake) X(SSL_shutdown) X(SSL_get_error) X(SSL_get_verify_result)    \
    X(SSL_read_ex) X(SSL_write_ex) X(SSL_has_pending)                                                         \
    X(SSL_set_session) X(SSL_get1_session)                                                                    \
    X(SSL_SESSION_free) X(SSL_SESSION_get_time) X(SSL_SESSION_get_timeout)                                    \
    X(SSL_SESSION_get_ticket_lifetime_hint) X(SSL_SESSION_is_resumable)                                       \
    X(BIO_meth_new) X(BIO_get_new_index) X(BIO_meth_set_write) X(BIO_meth_set_read) X(BIO_meth_set_ctrl)      \
    X(BIO_new) X(BIO_set_data) X(BIO_get_data) X(BIO_set_init) X(BIO_set_flags) X(BIO_clear_flags)            \
    X(ERR_peek_error) X(ERR_clear_error) X(ERR_reason_error_string)                                           \
    X(X509_VERIFY_PARAM_set_hostflags) X(X509_VERIFY_PARAM_set1_ip_asc) X(X509_verify_cert_error_string)      \
    X(X509_get_default_cert_dir) X(X509_get_default_cert_dir_env) X(X509_get_default_cert_file_env)

// The TLS library, loaded when the first secure connection is made: most users never
// send mail over TLS, and it maps about 1.7 MB. The members carry the functions' own
// names and types, so a call reads as it would against the linked library.
struct COpenSsl {
    // The ABI of the OpenSSL 3 headers; its handle also finds the crypto library's
    // functions, which it depends on.
    static constexpr const char* kLibraryFile = "libssl.so.3";

    // The library's table, loaded at the first call for the file and kept for the life
    // of the process, as the library is; null when the file or one of the functions is
    // missing.
    static const COpenSsl* Load(const char* pszFile = kLibraryFile);

    // The library's reason for the first error it queued on this thread; empty for none.
    std::string FirstErrorReason() const;

#define KESTRELON_OPENSSL_POINTER(name) decltype(&::name) name = nullptr;
    KESTRELON_OPENSSL_FUNCTIONS(KESTRELON_OPENSSL_POINTER)
#undef KESTRELON_OPENSSL_POINTER
};
