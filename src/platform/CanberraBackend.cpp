// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CanberraBackend.h"

#include <canberra.h>

#include <memory>

#include "Version.h"
#include "platform/SharedLibrary.h"

namespace {
// The sound of the theme that stands in for a file that cannot be played.
constexpr const char* kWarningEventId = "dialog-warning";

// The library is loaded when the first sound plays: most sessions never play one, and
// it brings the sound server's client and the codecs along (about a megabyte resident).
struct CCanberra {
    decltype(&ca_context_create) pfnContextCreate = nullptr;
    decltype(&ca_context_destroy) pfnContextDestroy = nullptr;
    decltype(&ca_context_change_props) pfnContextChangeProps = nullptr;
    decltype(&ca_context_play_full) pfnContextPlayFull = nullptr;
    decltype(&ca_context_cancel) pfnContextCancel = nullptr;
    decltype(&ca_proplist_create) pfnProplistCreate = nullptr;
    decltype(&ca_proplist_sets) pfnProplistSets = nullptr;
    decltype(&ca_proplist_destroy) pfnProplistDestroy = nullptr;
    bool bLoaded = false;
};

const CCanberra& Canberra()
{
    static const CCanberra api = [] {
        CCanberra a;
        const CSharedLibrary library("libcanberra.so.0");  // the ABI of <canberra.h>
        a.bLoaded = library.Find("ca_context_create", a.pfnContextCreate) &&
                    library.Find("ca_context_destroy", a.pfnContextDestroy) &&
                    library.Find("ca_context_change_props", a.pfnContextChangeProps) &&
                    library.Find("ca_context_play_full", a.pfnContextPlayFull) &&
                    library.Find("ca_context_cancel", a.pfnContextCancel) &&
                    library.Find("ca_proplist_create", a.pfnProplistCreate) &&
                    library.Find("ca_proplist_sets", a.pfnProplistSets) &&
                    library.Find("ca_proplist_destroy", a.pfnProplistDestroy);
        return a;
    }();
    return api;
}

void OnFinished(ca_context* /*pContext*/, std::uint32_t /*nId*/, int nError, void* pUser)
{
    std::unique_ptr<CSoundBackend::Callback> pDone(static_cast<CSoundBackend::Callback*>(pUser));
    (*pDone)(nError == CA_SUCCESS);
}
}  // namespace

CCanberraBackend::~CCanberraBackend()
{
    // Ends the library's thread; sounds still playing report as cut off from here.
    if (m_pContext)
        Canberra().pfnContextDestroy(m_pContext);
}

int CCanberraBackend::Start(std::uint32_t nId, const std::string& file, Callback onDone)
{
    const CCanberra& ca = Canberra();
    if (!ca.bLoaded)
        return SystemErrorFromCanberra(CA_ERROR_NODRIVER);  // no sound library on this system
    if (!m_pContext) {
        if (const int nError = ca.pfnContextCreate(&m_pContext); nError != CA_SUCCESS) {
            m_pContext = nullptr;
            return SystemErrorFromCanberra(nError);
        }
        ca.pfnContextChangeProps(m_pContext, CA_PROP_APPLICATION_NAME, kestrelon::version::kAppName, nullptr);
    }
    ca_proplist* pProps = nullptr;
    if (const int nError = ca.pfnProplistCreate(&pProps); nError != CA_SUCCESS)
        return SystemErrorFromCanberra(nError);
    if (file.empty())
        ca.pfnProplistSets(pProps, CA_PROP_EVENT_ID, kWarningEventId);
    else
        ca.pfnProplistSets(pProps, CA_PROP_MEDIA_FILENAME, file.c_str());
    ca.pfnProplistSets(pProps, CA_PROP_MEDIA_ROLE, "event");
    // A user's file may change between plays; the server keeps no copy of it.
    ca.pfnProplistSets(pProps, CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    auto pDone = std::make_unique<Callback>(std::move(onDone));
    const int nError = ca.pfnContextPlayFull(m_pContext, nId, pProps, &OnFinished, pDone.get());
    ca.pfnProplistDestroy(pProps);
    if (nError != CA_SUCCESS)
        return SystemErrorFromCanberra(nError);
    pDone.release();  // freed by OnFinished, which the library calls once
    return 0;
}

void CCanberraBackend::Cancel(std::uint32_t nId)
{
    if (m_pContext)
        Canberra().pfnContextCancel(m_pContext, nId);
}

int CCanberraBackend::SystemErrorFromCanberra(int nError)
{
    switch (nError) {
    case CA_SUCCESS: return 0;
    case CA_ERROR_NOTFOUND: return 2;  // file not found
    case CA_ERROR_ACCESS: return 5;    // access denied
    case CA_ERROR_OOM:
    case CA_ERROR_TOOBIG: return 14;  // not enough memory
    case CA_ERROR_CORRUPT:
    case CA_ERROR_NOTSUPPORTED: return 13;  // the data is invalid
    case CA_ERROR_NODRIVER:
    case CA_ERROR_NOTAVAILABLE:
    case CA_ERROR_DISCONNECTED:
    case CA_ERROR_DISABLED: return 21;  // the device is not ready
    case CA_ERROR_IO: return 1117;      // I/O device error
    default: return 1;                  // incorrect function
    }
}
