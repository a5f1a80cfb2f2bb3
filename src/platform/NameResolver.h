// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CEventLoop;
struct uv_getaddrinfo_s;

// Resolves host names to IPv4 addresses through the system resolver (hosts file, DNS,
// multicast names as nsswitch says) on the loop's worker pool; the answer arrives on
// the loop. Each lookup has an id; a cancelled lookup never calls back, whether or not
// the worker had started it.
class CNameResolver {
public:
    // nError: 0 or a lookup code (11001 to 11004); address: dotted text of the first
    // IPv4 address, empty when the name has none.
    using Callback = std::function<void(int nError, const std::string& address)>;

    explicit CNameResolver(CEventLoop& loop) : m_loop(loop) {}
    ~CNameResolver();
    CNameResolver(const CNameResolver&) = delete;
    CNameResolver& operator=(const CNameResolver&) = delete;

    // 0 when the lookup could not be started (nError then holds the code).
    std::uint64_t Resolve(const std::string& host, Callback cb, int& nError);
    void Cancel(std::uint64_t nId);
    std::size_t PendingCount() const { return m_pending.size(); }

private:
    static void OnDone(uv_getaddrinfo_s* req, int status, struct addrinfo* res);

    CEventLoop& m_loop;
    std::uint64_t m_nNextId = 1;
    // Lookups whose answer is still wanted; the request itself lives until its
    // completion, which looks its id up here.
    std::unordered_map<std::uint64_t, Callback> m_pending;
    // Requests the worker pool still holds; told when the resolver goes.
    std::unordered_set<void*> m_live;
};
