// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

#include "qt/sheets/PPParent.h"

class CMaintenancePage;

// The Options sheet's "Maintenance" page: the updater, and back-up and restore of the
// data file.
class CPPMaintenance final : public CPPParent {
public:
    explicit CPPMaintenance(CSheetContext& context);
    ~CPPMaintenance() override;
    std::optional<CPageError> Apply() override { return std::nullopt; }
    // The text to show when the data file's path could not be worked out; the sheet
    // then closes.
    const QString& InitError() const { return m_strInitError; }

private:
    void RunUpdater(bool bConfigure);
    void OnBackUp();
    void OnRestore();

    std::unique_ptr<CMaintenancePage> m_pPage;
    QString m_strInitError;
};
