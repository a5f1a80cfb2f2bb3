// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

// Runs a program with extra environment variables, reading its standard output and
// error; waits are bounded.
class CChildProcess {
public:
    CChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        int out[2];
        int err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        m_nOut = out[0];
        m_nErr = err[0];
    }
    ~CChildProcess()
    {
        if (m_pid > 0 && !m_bReaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_nOut >= 0)
            close(m_nOut);
        if (m_nErr >= 0)
            close(m_nErr);
    }

    // Reads standard output until it holds nLines lines or the time is up.
    bool WaitForLines(std::size_t nLines, int nTimeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
        while (CountLines() < nLines) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(m_nOut, m_strOut, static_cast<int>(left.count())))
                return false;
        }
        return true;
    }
    void Signal(int nSignal) { kill(m_pid, nSignal); }
    // Stops reading standard output: the program's next write there finds no reader.
    void CloseOutput()
    {
        close(m_nOut);
        m_nOut = -1;
    }
    // Whether it still runs (an ended program is left for Wait to collect).
    bool IsRunning() const
    {
        siginfo_t info{};
        return m_pid > 0 && !m_bReaped && waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }
    pid_t Pid() const { return m_pid; }
    // Takes whatever output is there now, without waiting.
    void ReadMore()
    {
        while (ReadSome(m_nOut, m_strOut, 0)) {
        }
    }
    // The exit code, or -1 when the process did not end in time or was killed.
    int Wait(int nTimeoutMs)
    {
        for (int waited = 0; waited <= nTimeoutMs; waited += 10) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bReaped = true;
                while (ReadSome(m_nOut, m_strOut, 0)) {
                }
                while (ReadSome(m_nErr, m_strErr, 0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    const std::string& Out() const { return m_strOut; }
    const std::string& Err() const { return m_strErr; }

private:
    std::size_t CountLines() const
    {
        std::size_t n = 0;
        for (char c : m_strOut)
            n += c == '\n';
        return n;
    }
    static bool ReadSome(int fd, std::string& into, int nTimeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, nTimeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    bool m_bReaped = false;
    int m_nOut = -1;
    int m_nErr = -1;
    std::string m_strOut;
    std::string m_strErr;
};
