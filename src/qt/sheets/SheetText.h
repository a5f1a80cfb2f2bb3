// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <string>

class QComboBox;
class QLabel;
class QWidget;

// Small helpers of the sheets' pages.
namespace SheetText {
inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}
inline std::string S(const QString& text)
{
    return text.toStdString();
}
// A numbered text of the string table.
QString Str(unsigned nId);
// A label for a control: its mnemonic moves the focus there, and screen readers take
// the control's name from it.
QLabel* BuddyLabel(const QString& strText, QWidget* pBuddy, QWidget* pParent);
// The editable port combo box with the list of well-known ports.
void FillPortCombo(QComboBox* pCombo);
}  // namespace SheetText
