// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

class CZAsyncSocket;

inline constexpr std::uint64_t SERVER_SOCKET_TAG = 0x53455256;

// Notification kinds and progress codes.
enum : std::int32_t { NOTIFY_DONE = 0, NOTIFY_ERROR = 1, NOTIFY_PROGRESS = 3 };
enum : std::int64_t {
    PROGRESS_RESOLVING = 25510,
    PROGRESS_RESOLVED = 25511,
    PROGRESS_CONNECTING = 25520,
    PROGRESS_CONNECTED = 25521,
};

// Passed by address during a notification only.
struct SOCKET_NOTIFY {
    CZAsyncSocket* pSocket;
    std::int32_t nKind;
    std::int64_t nValue;
    const std::string* pText;  // may be null
};

// Receives socket notifications (the main window does, for the log).
class CSocketNotifySink {
public:
    virtual ~CSocketNotifySink() = default;
    virtual void OnSocketNotify(const SOCKET_NOTIFY& notify) = 0;
};

// Base of every network conversation: one error path that finishes the socket exactly
// once, optional self-deletion with the owner's pointer cleared, and notifications.
class CZAsyncSocket {
public:
    // ppHolder: where the owner keeps its pointer to this socket; cleared on destruction.
    CZAsyncSocket(bool bAutoDelete, CZAsyncSocket** ppHolder);
    virtual ~CZAsyncSocket();
    CZAsyncSocket(const CZAsyncSocket&) = delete;
    CZAsyncSocket& operator=(const CZAsyncSocket&) = delete;

    virtual void Close();
    virtual void Notify(std::int32_t nKind, std::int64_t nValue, const std::string* pText);
    virtual void OnError(int nCode);
    // The server's refusal that ended a finished conversation (the mail client keeps
    // one); empty for every other socket.
    virtual std::string GetErrorReply() const { return {}; }

    // The error path: the first non-zero code finishes the socket (deleted when
    // auto-delete, else closed); later codes are only reported.
    void Fail(int nCode);
    // Fail(10004); the cancellation is reported once until the socket is closed.
    void Cancel();

    int GetLastError() const { return m_nLastError; }
    bool IsAutoDelete() const { return m_bAutoDelete; }
    void SetNotifySink(CSocketNotifySink* pSink) { m_pNotifySink = pSink; }

    std::uint64_t m_nTag = 0;

    // The text of an error code: the socket texts, then the system texts, else
    // "Unknown error". False with an empty text for 0.
    static bool FormatError(int nCode, std::string& strOut);
    // Auto-delete sockets alive now: the network operations in progress.
    static int LiveAutoDeleteCount() { return s_nLiveAutoDelete; }

protected:
    int m_nLastError = 0;

private:
    CZAsyncSocket** m_ppHolder;
    CSocketNotifySink* m_pNotifySink = nullptr;
    bool m_bAutoDelete;
    bool m_bCancelReported = false;

    static int s_nLiveAutoDelete;
};
