// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShellOpener.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uv.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/ErrorCodes.h"
#include "platform/EventLoop.h"
#include "platform/SharedLibrary.h"

namespace {
// Results of an open, as the shell numbers them; above 32 is success.
enum : int {
    kOutOfMemory = 8,
    kFileNotFound = ERROR_FILE_NOT_FOUND,
    kPathNotFound = ERROR_PATH_NOT_FOUND,
    kAccessDenied = ERROR_ACCESS_DENIED,
    kBadFormat = ERROR_BAD_FORMAT,
    kNoAssociation = 31,
    kOtherFailure = 1,
    kStarted = 33,
};

// GIO is loaded when the first document or URL is opened: it brings GLib, GObject and
// their dependencies along (about a megabyte resident), which most sessions never need.
struct CGio {
    decltype(&g_filename_to_uri) pfnFilenameToUri = nullptr;
    decltype(&g_free) pfnFree = nullptr;
    decltype(&g_clear_error) pfnClearError = nullptr;
    decltype(&g_app_info_launch_default_for_uri) pfnLaunchDefaultForUri = nullptr;
    decltype(&g_io_error_quark) pfnIoErrorQuark = nullptr;
    decltype(&g_spawn_error_quark) pfnSpawnErrorQuark = nullptr;
    // The plain-text editor of "View...".
    decltype(&g_app_info_get_default_for_type) pfnDefaultForType = nullptr;
    decltype(&g_file_new_for_path) pfnFileForPath = nullptr;
    decltype(&g_app_info_launch) pfnLaunch = nullptr;
    decltype(&g_object_unref) pfnUnref = nullptr;
    bool bLoaded = false;
};

const CGio& Gio()
{
    static const CGio api = [] {
        CGio a;
        const CSharedLibrary library("libgio-2.0.so.0");  // the ABI of <gio/gio.h>; GLib comes with it
        a.bLoaded = library.Find("g_filename_to_uri", a.pfnFilenameToUri) && library.Find("g_free", a.pfnFree) &&
                    library.Find("g_clear_error", a.pfnClearError) &&
                    library.Find("g_app_info_launch_default_for_uri", a.pfnLaunchDefaultForUri) &&
                    library.Find("g_io_error_quark", a.pfnIoErrorQuark) &&
                    library.Find("g_spawn_error_quark", a.pfnSpawnErrorQuark) &&
                    library.Find("g_app_info_get_default_for_type", a.pfnDefaultForType) &&
                    library.Find("g_file_new_for_path", a.pfnFileForPath) &&
                    library.Find("g_app_info_launch", a.pfnLaunch) && library.Find("g_object_unref", a.pfnUnref);
        return a;
    }();
    return api;
}

struct CChild {
    uv_process_t handle;
    std::unordered_set<void*>* pChildren;
};

void FreeChild(uv_handle_t* pHandle)
{
    delete static_cast<CChild*>(pHandle->data);
}

int ShellResultFromErrno(int nErrno)
{
    switch (nErrno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM: return kAccessDenied;
    case ENOEXEC: return kBadFormat;
    case ENOMEM: return kOutOfMemory;
    default: return kOtherFailure;
    }
}

// "scheme:" of a URI: a letter, then letters, digits, "+", "-" or "."; at least two
// characters, so no single letter is taken for one.
bool HasUriScheme(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindInPath(const std::string& name)
{
    const char* pPath = std::getenv("PATH");
    if (!pPath)
        return {};
    std::string_view dirs(pPath);
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty())
            continue;
        std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

// A bare program name is looked up in PATH, as a shell would find it.
std::string FindProgram(const std::string& name)
{
    return name.empty() || name.find('/') != std::string::npos ? std::string() : FindInPath(name);
}

std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* pCwd = getcwd(nullptr, 0);
    std::string out = pCwd ? std::string(pCwd) + "/" + path : path;
    std::free(pCwd);
    return out;
}

// A target that is neither there nor a URI: a file in an existing folder is not found,
// else its path is not.
int MissingTargetResult(const std::string& target)
{
    struct stat st {};
    if (!target.empty() && stat(target.c_str(), &st) != 0 && errno != ENOENT)
        return ShellResultFromErrno(errno);
    const std::string path = AbsolutePath(target);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
}
// The shell result of a failed launch; frees the error.
int ShellResultFromGError(const CGio& gio, GError* pError)
{
    int nResult = kOtherFailure;
    if (pError && pError->domain == gio.pfnIoErrorQuark()) {
        switch (pError->code) {
        case G_IO_ERROR_NOT_SUPPORTED: nResult = kNoAssociation; break;
        case G_IO_ERROR_NOT_FOUND: nResult = kFileNotFound; break;
        case G_IO_ERROR_PERMISSION_DENIED: nResult = kAccessDenied; break;
        case G_IO_ERROR_NOT_DIRECTORY:
        case G_IO_ERROR_INVALID_FILENAME: nResult = kPathNotFound; break;
        default: break;
        }
    } else if (pError && pError->domain == gio.pfnSpawnErrorQuark()) {
        // The handler itself could not be started.
        switch (pError->code) {
        case G_SPAWN_ERROR_NOENT: nResult = kFileNotFound; break;
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM: nResult = kAccessDenied; break;
        case G_SPAWN_ERROR_NOEXEC: nResult = kBadFormat; break;
        case G_SPAWN_ERROR_NOMEM: nResult = kOutOfMemory; break;
        default: break;
        }
    }
    gio.pfnClearError(&pError);
    return nResult;
}

// Hands a URI or an absolute path to the desktop's default handler (on any thread).
int Launch(const std::string& uriOrPath)
{
    const CGio& gio = Gio();
    if (!gio.bLoaded)
        return kNoAssociation;  // no desktop handlers on this system
    std::string uri = uriOrPath;
    if (!uriOrPath.empty() && uriOrPath[0] == '/') {
        GError* pError = nullptr;
        gchar* pUri = gio.pfnFilenameToUri(uriOrPath.c_str(), nullptr, &pError);
        if (!pUri) {
            gio.pfnClearError(&pError);
            return kPathNotFound;
        }
        uri = pUri;
        gio.pfnFree(pUri);
    }
    GError* pError = nullptr;
    if (gio.pfnLaunchDefaultForUri(uri.c_str(), nullptr, &pError))
        return kStarted;
    return ShellResultFromGError(gio, pError);
}

// The handler of plain text, as the editor of last resort for a file.
int LaunchAsText(const std::string& path)
{
    const CGio& gio = Gio();
    if (!gio.bLoaded)
        return kNoAssociation;
    GAppInfo* pApp = gio.pfnDefaultForType("text/plain", FALSE);
    if (!pApp)
        return kNoAssociation;
    GFile* pFile = gio.pfnFileForPath(path.c_str());
    GList files{pFile, nullptr, nullptr};
    GError* pError = nullptr;
    const bool bLaunched = gio.pfnLaunch(pApp, &files, nullptr, &pError);
    gio.pfnUnref(pFile);
    gio.pfnUnref(pApp);
    return bLaunched ? kStarted : ShellResultFromGError(gio, pError);
}

struct CLaunchJob {
    uv_work_t req;
    std::function<int()> launch;
    std::function<void(int)> done;
    std::shared_ptr<bool> pAlive;
    int nResult = 0;
};
}  // namespace

CShellOpener::~CShellOpener()
{
    *m_pAlive = false;
    for (void* p : m_children) {
        auto* pChild = static_cast<CChild*>(p);
        pChild->pChildren = nullptr;
        uv_close(reinterpret_cast<uv_handle_t*>(&pChild->handle), &FreeChild);
    }
}

CShellOpener::CPlan CShellOpener::PlanOpen(const std::string& target)
{
    using EKind = CPlan::EKind;
    struct stat st {};
    if (!target.empty() && stat(target.c_str(), &st) == 0) {
        const std::string path = AbsolutePath(target);
        return {IsExecutableFile(path) ? EKind::kSpawn : EKind::kLaunch, path};
    }
    if (HasUriScheme(target))
        return {EKind::kLaunch, target};
    if (std::string found = FindProgram(target); !found.empty())
        return {EKind::kSpawn, std::move(found)};
    return {EKind::kFail, {}, MissingTargetResult(target)};
}

int CShellOpener::Open(const std::string& target)
{
    const CPlan plan = PlanOpen(target);
    switch (plan.kind) {
    case CPlan::EKind::kSpawn: return SystemErrorFromShellResult(Spawn(plan.strWhat));
    case CPlan::EKind::kLaunch: return SystemErrorFromShellResult(Launch(plan.strWhat));
    case CPlan::EKind::kFail: break;
    }
    return SystemErrorFromShellResult(plan.nResult);
}

void CShellOpener::OpenAsync(const std::string& target, std::function<void(int nError)> done)
{
    CPlan plan = PlanOpen(target);
    if (plan.kind == CPlan::EKind::kLaunch) {
        LaunchAsync([uri = std::move(plan.strWhat)] { return Launch(uri); }, std::move(done));
        return;
    }
    // Starting a program does not wait for it; the result is told the same way all the same.
    const int nResult = plan.kind == CPlan::EKind::kSpawn ? Spawn(plan.strWhat) : plan.nResult;
    m_loop.Post([alive = m_pAlive, done = std::move(done), nResult] {
        if (*alive)
            done(SystemErrorFromShellResult(nResult));
    });
}

void CShellOpener::OpenAsTextAsync(const std::string& path, std::function<void(int nError)> done)
{
    LaunchAsync([path = AbsolutePath(path)] { return LaunchAsText(path); }, std::move(done));
}

void CShellOpener::LaunchAsync(std::function<int()> launch, std::function<void(int nError)> done)
{
    auto* pJob = new CLaunchJob{};
    pJob->req.data = pJob;
    pJob->launch = std::move(launch);
    pJob->done = std::move(done);
    pJob->pAlive = m_pAlive;
    const int nError = uv_queue_work(
        m_loop.Native(), &pJob->req, [](uv_work_t* pReq) {
            auto* p = static_cast<CLaunchJob*>(pReq->data);
            p->nResult = p->launch();
        },
        [](uv_work_t* pReq, int /*status*/) {
            std::unique_ptr<CLaunchJob> p(static_cast<CLaunchJob*>(pReq->data));
            if (*p->pAlive)
                p->done(SystemErrorFromShellResult(p->nResult));
        });
    if (nError != 0) {
        std::unique_ptr<CLaunchJob> p(pJob);
        m_loop.Post([alive = m_pAlive, done = std::move(p->done)] {
            if (*alive)
                done(SystemErrorFromShellResult(kOtherFailure));
        });
    }
}

int CShellOpener::SystemErrorFromShellResult(int nResult)
{
    if (nResult > 32)
        return 0;
    switch (nResult) {
    case 0:
    case 8: return 14;  // not enough memory
    case 2:
    case 3:
    case 11: return nResult;  // file or path not found, bad format
    case 5: return 5;         // access denied
    case 26:
    case 32: return 32;  // sharing violation
    case 27:
    case 31: return 1155;  // no application associated
    case 28: return 258;   // wait time-out
    case 29:
    case 30: return 1156;  // the application failed to take the request
    default: return 1;     // incorrect function
    }
}

int CShellOpener::Spawn(const std::string& path)
{
    auto* pChild = new CChild{};
    pChild->handle.data = pChild;
    pChild->pChildren = &m_children;

    char* args[] = {const_cast<char*>(path.c_str()), nullptr};
    uv_stdio_container_t stdio[3];
    for (auto& s : stdio)
        s.flags = UV_IGNORE;
    uv_process_options_t options{};
    options.file = path.c_str();
    options.args = args;
    options.stdio = stdio;
    options.stdio_count = 3;
    // In a session of its own, so it outlives the program and its terminal.
    options.flags = UV_PROCESS_DETACHED;
    options.exit_cb = [](uv_process_t* pHandle, std::int64_t, int) {
        // Reaped by the loop; the handle goes with it.
        auto* pEnded = static_cast<CChild*>(pHandle->data);
        if (pEnded->pChildren)
            pEnded->pChildren->erase(pEnded);
        uv_close(reinterpret_cast<uv_handle_t*>(pHandle), &FreeChild);
    };
    const int nError = uv_spawn(m_loop.Native(), &pChild->handle, &options);
    if (nError != 0) {
        uv_close(reinterpret_cast<uv_handle_t*>(&pChild->handle), &FreeChild);
        return ShellResultFromErrno(-nError);
    }
    // A program that runs on does not keep the loop going.
    uv_unref(reinterpret_cast<uv_handle_t*>(&pChild->handle));
    m_children.insert(pChild);
    return kStarted;
}

