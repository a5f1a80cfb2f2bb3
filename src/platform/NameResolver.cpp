// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NameResolver.h"

#include <netdb.h>
#include <uv.h>

#include <cstring>

#include "platform/EventLoop.h"
#include "platform/SocketErrors.h"

namespace {
// One heap block per lookup, reached through req.data; pResolver is cleared when the resolver
// goes, and nId links the completion to its entry in m_pending.
struct CRequest {
    uv_getaddrinfo_t req;
    CNameResolver* pResolver;
    std::uint64_t nId;
};

// Any libuv status not listed here becomes WSANO_RECOVERY.
int LookupErrorFromUv(int status)
{
    switch (status) {
    case UV_EAI_NONAME: return WSAHOST_NOT_FOUND;
    case UV_EAI_AGAIN: return WSATRY_AGAIN;
    case UV_EAI_NODATA:
    case UV_EAI_ADDRFAMILY: return WSANO_DATA;
    case UV_ENOMEM:
    case UV_EAI_MEMORY: return WSAENOBUFS;
    default: return WSANO_RECOVERY;
    }
}
}  // namespace

CNameResolver::~CNameResolver()
{
    // Requests still running keep their memory until they complete; without a resolver
    // they only free themselves. Those still queued are cancelled.
    m_pending.clear();
    // Only the back pointer is cleared here, so OnDone merely frees the request; a request that is
    // still queued completes with UV_ECANCELED.
    for (void* p : m_live) {
        auto* pRequest = static_cast<CRequest*>(p);
        pRequest->pResolver = nullptr;
        uv_cancel(reinterpret_cast<uv_req_t*>(&pRequest->req));
    }
}

std::uint64_t CNameResolver::Resolve(const std::string& host, Callback cb, int& nError)
{
    // Ids start at 1, so the 0 returned on failure is never a real id.
    auto* pRequest = new CRequest{};
    pRequest->pResolver = this;
    pRequest->nId = m_nNextId++;
    pRequest->req.data = pRequest;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    const int rc = uv_getaddrinfo(m_loop.Native(), &pRequest->req, &CNameResolver::OnDone, host.c_str(), nullptr,
                                  &hints);
    // libuv never took the request, so OnDone will not run and the request is freed here.
    if (rc != 0) {
        delete pRequest;
        nError = LookupErrorFromUv(rc);
        return 0;
    }
    // Only a started lookup is recorded, so Cancel or a completion never finds an id that was
    // never issued.
    m_live.insert(pRequest);
    m_pending.emplace(pRequest->nId, std::move(cb));
    nError = 0;
    return pRequest->nId;
}

void CNameResolver::Cancel(std::uint64_t nId)
{
    // The request stays with the worker pool (or is cancelled there when still queued);
    // its completion finds no entry and is dropped.
    m_pending.erase(nId);
}

void CNameResolver::OnDone(uv_getaddrinfo_s* req, int status, addrinfo* res)
{
    auto* pRequest = static_cast<CRequest*>(req->data);
    std::string address;
    int nError = 0;
    // The first AF_INET entry wins; a name with none gives error 0 and an empty address.
    if (status == 0) {
        for (const addrinfo* p = res; p; p = p->ai_next) {
            if (p->ai_family == AF_INET) {
                std::uint32_t n;
                std::memcpy(&n, &reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr, sizeof n);
                address = FormatDottedAddress(n);
                break;
            }
        }
    } else if (status != UV_ECANCELED) {
        nError = LookupErrorFromUv(status);
    }
    uv_freeaddrinfo(res);

    // These are read before the delete below.
    CNameResolver* pResolver = pRequest->pResolver;
    const std::uint64_t nId = pRequest->nId;
    if (pResolver)
        pResolver->m_live.erase(pRequest);
    delete pRequest;
    // An orphaned or cancelled request ends here without calling back.
    if (!pResolver || status == UV_ECANCELED)
        return;
    auto it = pResolver->m_pending.find(nId);
    if (it == pResolver->m_pending.end())
        return;
    // The entry is erased before the call, so the callback may start or cancel lookups, since the
    // map is not touched afterwards.
    Callback cb = std::move(it->second);
    pResolver->m_pending.erase(it);
    cb(nError, address);
}
