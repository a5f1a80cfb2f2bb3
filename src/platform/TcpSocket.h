// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CEventLoop;
class CFdWatch;

// A non-blocking IPv4 TCP socket watched by the loop. Errors are socket codes.
// Destroying it closes it at once; nothing is called back afterwards.
class CTcpSocket {
public:
    explicit CTcpSocket(CEventLoop& loop);
    ~CTcpSocket();
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    // Creates the socket; 0 or a code.
    int Open();
    // Small writes go out at once instead of waiting for the peer to acknowledge the
    // last one: for a dialogue of short commands and replies. 0 or a code.
    int SetNoDelay();
    // Starts connecting to an address (network order) and port; onDone(0) when the
    // connection is established, onDone(code) when it failed. Returns 0 when the attempt
    // is under way (onDone follows), else the code of an immediate failure.
    int Connect(std::uint32_t nAddress, std::uint16_t nPort, std::function<void(int nCode)> onDone);

    // Once connected: onReadable runs whenever data (or the peer's close) can be read.
    void WatchReadable(std::function<void()> onReadable);
    // Once connected: onWritable runs whenever the socket takes more data; an empty
    // function stops watching for it.
    void WatchWritable(std::function<void()> onWritable);
    // Reads what is there: bytes read (0 at the peer's close), or -code.
    long Receive(char* buffer, std::size_t nSize);
    // Writes as much as the socket takes: bytes written, or -code (-10035 when full).
    long Send(const char* data, std::size_t nSize);

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    void OnEvents(unsigned events, int status);
    // Watches for what the handlers that are set wait for.
    void UpdateWatch();
    // Puts the socket's descriptor under watch for events; false when the loop refuses it.
    bool Watch(unsigned events);

    CEventLoop& m_loop;
    int m_fd = -1;
    std::unique_ptr<CFdWatch> m_pWatch;
    std::function<void(int)> m_onConnected;
    std::function<void()> m_onReadable;
    std::function<void()> m_onWritable;
};
