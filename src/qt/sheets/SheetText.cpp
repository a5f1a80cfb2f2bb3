// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/sheets/SheetText.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

#include "resources/StringTable.h"
#include "ui/ServerPage.h"

namespace SheetText {
QString Str(unsigned nId)
{
    return Q(LoadString(nId));
}

QLabel* BuddyLabel(const QString& strText, QWidget* pBuddy, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setBuddy(pBuddy);
    QString name = strText;
    name.remove('&');
    // The accessible name is the label text without mnemonic or trailing colon: "&Host name: "
    // becomes "Host name".
    pBuddy->setAccessibleName(name.trimmed().remove(QRegularExpression(":$")));
    return pLabel;
}

void FillPortCombo(QComboBox* pCombo)
{
    pCombo->setEditable(true);
    // Typed text stays in the edit field without being added to the list.
    pCombo->setInsertPolicy(QComboBox::NoInsert);
    // The port list ends with a null pointer, which stops the loop.
    for (const char* const* p = CServerPage::kPortList; *p; ++p)
        pCombo->addItem(QString::fromLatin1(*p));
}
}  // namespace SheetText
