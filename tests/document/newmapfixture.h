#pragma once

#include "mapsetting.h"
#include "modalanswers.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

struct CResourceTables;

// What the program's resources give New: the application title and the save question.
const CResourceTables& NewMapResources();

// The open map settings dialog, worked as a user would.
class SettingsDialog {
public:
    explicit SettingsDialog(QWidget* pWidget);

    QWidget* Widget() const { return m_pWidget; }
    CMapSetting* Dialog() const { return m_pDialog; }
    QLineEdit* Edit(int nID) const;
    QPushButton* Button(int nID) const;
    // Replaces the edit's text by typing.
    void Type(int nID, const QString& strText) const;
    // Clicks a button; a dialog it opens is answered by the next answer.
    void Click(int nID) const;

private:
    QWidget* m_pWidget;
    CMapSetting* m_pDialog;
};

using SettingsAction = std::function<void(const SettingsDialog&)>;

// Answers the map settings dialog: does action, then clicks "완료" (or presses Escape).
ModalAnswers::Answer InSettings(SettingsAction action = {}, bool bConfirm = true);
// Leaves the map settings dialog with Escape.
ModalAnswers::Answer CancelSettings();
