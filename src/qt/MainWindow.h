// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/MainFrameHost.h"

class CAlertWindow;
class CAppPrefs;
class CCommandActions;
class CHelpWindow;
class CLogListModel;
class CLogListView;
class CMainFrame;
class CMonitorTableModel;
class CMonitorTableView;
class QDialog;
struct CSheetContext;
class CQtPrompts;
class CStatusPanes;
class CTrayIcon;
class QSplitter;
class QToolBar;

// The main window: menus, toolbar, status panes, the monitor list above the log, the
// notification-area icon and the alert message. It binds them to the window's model
// (CMainFrame), routes their commands to it, and keeps its own layout in the settings.
// The close box hides it; Exit ends the program (exitRequested).
class CMainWindow final : public QMainWindow, public CMainFrameHost {
    Q_OBJECT
public:
    static constexpr std::uint64_t kSaveThrottleMs = 300000;

    CMainWindow(CAppPrefs& prefs, CQtPrompts& prompts);
    ~CMainWindow() override;

    // Binds the views to the model, before the model's Create.
    void Bind(CMainFrame& frame);
    // The stored placement fitted onto the screens; shown unless stored hidden (always
    // shown without a notification area); the start notification when starting hidden.
    void ShowAtStart();
    // Column widths, placement, bars and the settings' save (not while saving is off).
    void SaveSettings();
    // The window's part of the end, before the model's: its layout into the settings,
    // the icon away, the views off the model.
    void Shutdown();
    // Starts the updater: 0 or the error of a failed start.
    void SetUpdater(std::function<int()> fnRunUpdater) { m_fnRunUpdater = std::move(fnRunUpdater); }
    // What the property sheets work on, after Bind; it must outlive the window's Shutdown.
    void SetSheetContext(CSheetContext& context) { m_pSheetContext = &context; }

    void RouteCommand(unsigned nId);
    // A second start asked to see the window: shown when hidden, else brought forward.
    void OnSecondStart();
    // Enabling, texts, panes and the tip, as they follow the state.
    void RefreshNow();

    CTrayIcon& Tray() { return *m_pTray; }
    CAlertWindow& AlertWindow() { return *m_pAlert; }
    CCommandActions& Actions() { return *m_pActions; }
    CMonitorTableView* MonitorView() { return m_pList; }

    // The main window's host.
    void SetStateIcon(unsigned nIconId) override;
    void ShowMainWindow(bool bShow) override;
    void AskYesNo(const std::string& text, std::function<void(bool bYes)> onAnswer) override;
    void OpenOptions() override;
    void EditMonitor(CServer& server, std::function<void(bool bOk)> onClosed) override;
    void Beep() override;
    void OnStateChanged() override { RefreshNow(); }

signals:
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void ScheduleRefresh();
    void RestorePlacement();
    void StoreWindowState();
    void ApplyBarStates();
    void StoreBarStates();
    void ToggleBar(QWidget& bar);
    void OnApplicationInactive();
    void ShowHelp();
    void CheckForUpdates();
    // Keeps the open sheet, and the enabling in step with it as it opens and closes.
    void TrackSheet(QDialog* pSheet);

    CAppPrefs& m_prefs;
    CQtPrompts& m_prompts;
    CMainFrame* m_pFrame = nullptr;
    CCommandActions* m_pActions;
    QToolBar* m_pToolBar;
    CStatusPanes* m_pPanes;
    QSplitter* m_pSplitter;
    std::unique_ptr<CTrayIcon> m_pTray;
    CAlertWindow* m_pAlert;
    std::unique_ptr<CMonitorTableModel> m_pListModel;
    std::unique_ptr<CLogListModel> m_pLogModel;
    CMonitorTableView* m_pList = nullptr;
    CLogListView* m_pLog = nullptr;
    QPointer<CHelpWindow> m_pHelp;
    CSheetContext* m_pSheetContext = nullptr;
    QPointer<QDialog> m_pSheet;
    QTimer m_refreshTimer;
    std::function<int()> m_fnRunUpdater;
    std::uint64_t m_nLastDeactivationSave = 0;
    bool m_bEnding = false;
    bool m_bSessionEnding = false;
};
