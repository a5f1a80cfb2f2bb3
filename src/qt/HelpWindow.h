// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDialog>

// The help guide: the user part of the README, bundled in the program.
class CHelpWindow final : public QDialog {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* pParent);
};

// The About box: name, version, licence. Opens without waiting.
void ShowAboutBox(QWidget* pParent);
