// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QueuedPrompts.h"
#include "alerts/SmtpContext.h"
#include "platform/EventLoop.h"
#include "platform/NameResolver.h"
#include "platform/RegStore.h"
#include "qt/QtLoopDriver.h"
#include "qt/sheets/SheetContext.h"
#include "settings/AppPrefs.h"
#include "support/FakeProbeDriver.h"
#include "support/ManualClock.h"
#include "support/PrefsFolders.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"
#include "ui/MainFrame.h"

// The program's parts the sheets work on, with a monitor list and a log window.
struct CWorld {
    // The fields are built in declaration order, so m_dir, m_loop, m_clock and m_root already
    // exist when m_prefs, m_frame and m_context take references to them; moving those fields below
    // their users would hand over unbuilt objects.
    CWorld()
        : m_root(m_dir.Path() + "/registry.reg", "HKEY_CURRENT_USER"),
          m_prefs(m_root, m_clock),
          m_frame(m_prefs, m_loop, m_services),
          m_context{m_prefs, m_frame, m_loop, m_smtp, m_prompts, {}, {}, {}}
    {
        // The fake probe driver moves the manual clock's tick itself, so probe timing follows the
        // test's clock and not real time.
        m_probes.m_pTickAdvance = &m_clock.m_nTick;
        m_prefs.m_pProbeDriver = &m_probes;
        m_prefs.m_pAlertServices = &m_services;
        m_prefs.m_dlgStatus.m_pHost = &m_services;
        m_prefs.m_location.SetKnownFolders(TestFolders(m_dir.Path()));
        // Every logged event except level -1 is copied into m_log, which Logged searches for
        // whole, equal lines.
        m_prefs.m_eventLog.m_fnEcho = [this](int nLevel, std::string_view text, const std::string&) {
            if (nLevel != -1)
                m_log.emplace_back(text);
        };
        // Defaults are set first and the connection type is overridden before Save, so the file on
        // disk holds the permanent type that the tests start from.
        m_prefs.SetDefaults();
        m_prefs.m_nConnectionType = CONN_PERMANENT;
        m_prefs.Save();  // as a first start does: the data folder is there
        // The SMTP context reaches the sink through a pointer to the prefs' own pointer, so it
        // uses whatever sink the prefs hold when it sends; its log lines go through the prefs'
        // event log and so into m_log.
        m_smtp.m_ppSink = &m_prefs.m_pSocketSink;
        m_smtp.m_fnLog = [this](const std::string& line) { m_prefs.LogEvent(0, line); };
        // Exit and start-notification requests are only counted, so tests can check them without
        // the program quitting.
        m_context.m_fnExitProgram = [this] { ++m_nExits; };
        m_context.m_fnShowStartNotification = [this] { ++m_nNotifications; };
    }
    // The frame is destroyed here, before the member destructors run, while the prefs, loop and
    // services it uses still exist.
    ~CWorld() { m_frame.Destroy(); }

    // Appends an enabled monitor without a sheet; the list owns it, and the reference stays valid
    // until the list drops it.
    CServer& AddMonitor(const std::string& host, const std::string& port)
    {
        CServer* p = m_prefs.m_listServers.AddTail(std::make_unique<CServer>());
        p->m_strHost = host;
        p->m_strPort = port;
        p->m_dwFlags |= SRV_ENABLED;
        return *p;
    }
    bool Logged(const std::string& text) const { return std::find(m_log.begin(), m_log.end(), text) != m_log.end(); }

    CTempDir m_dir;
    CEventLoop m_loop;
    CQtLoopDriver m_driver{m_loop};
    CManualClock m_clock;
    CRegStore m_root;
    CFakeProbeDriver m_probes;
    CRecordingServices m_services;
    CAppPrefs m_prefs;
    CMainFrame m_frame;
    CNameResolver m_resolver{m_loop};
    CSmtpContext m_smtp{m_loop, m_resolver};
    CQueuedPrompts m_prompts;
    CSheetContext m_context;
    std::vector<std::string> m_log;
    int m_nExits = 0;
    int m_nNotifications = 0;
};

