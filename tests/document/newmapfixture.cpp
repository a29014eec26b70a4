/*
 * Builds the callbacks that answer modal dialogs in a scripted run of New. A callback wraps the
 * open widget in a SettingsDialog, which looks up the CMapSetting behind it and reaches its
 * controls by ID, then runs the given action and confirms or escapes. The two resource strings are
 * built once, on first use.
 */
#include "newmapfixture.h"

#include "frameworkids.h"
#include "resources.h"

#include <QTest>

#include <gtest/gtest.h>

const CResourceTables& NewMapResources() {
    static const CResourceTables resources = [] {
        CResourceTables res;
        res.strings[AFX_IDS_APP_TITLE] = QStringLiteral("Tarvel");
        res.strings[AFX_IDP_ASK_TO_SAVE] =
            QStringLiteral("작업 내용이 저장되지 않았습니다. 저장하시겠습니까?");
        return res;
    }();
    return resources;
}

SettingsDialog::SettingsDialog(QWidget* pWidget)
    : m_pWidget(pWidget), m_pDialog(dynamic_cast<CMapSetting*>(CWnd::FromHandle(pWidget))) {}

QLineEdit* SettingsDialog::Edit(int nID) const {
    return qobject_cast<QLineEdit*>(m_pDialog->GetControl(nID));
}

QPushButton* SettingsDialog::Button(int nID) const {
    return qobject_cast<QPushButton*>(m_pDialog->GetControl(nID));
}

void SettingsDialog::Type(int nID, const QString& strText) const {
    QLineEdit* pEdit = Edit(nID);
    pEdit->setFocus();
    // Without the selection, Delete would remove at most one character and the typed text would
    // join the old.
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Delete);
    QTest::keyClicks(pEdit, strText);
}

void SettingsDialog::Click(int nID) const {
    QTest::mouseClick(Button(nID), Qt::LeftButton);
}

ModalAnswers::Answer InSettings(SettingsAction action, bool bConfirm) {
    return [action, bConfirm](QWidget* pWidget) {
        const SettingsDialog settings(pWidget);
        // Null means another dialog is open. It is rejected after the failure is recorded, so its
        // modal loop can end.
        if (settings.Dialog() == nullptr) {
            ADD_FAILURE() << "expected the map settings, got "
                          << pWidget->metaObject()->className();
            static_cast<QDialog*>(pWidget)->reject();
            return;
        }
        // An empty std::function throws when called.
        if (action)
            action(settings);
        if (bConfirm)
            settings.Click(IDOK);
        else
            QTest::keyClick(pWidget, Qt::Key_Escape);
    };
}

ModalAnswers::Answer CancelSettings() {
    return InSettings({}, false);
}
