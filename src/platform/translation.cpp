/*
 * Switches the interface language at run time by keeping, as Qt properties on each object, the
 * source text or command id that it shows. Show and ShowPrompt write these properties. SetLanguage
 * reloads the one shared translator, then walks all widgets and their actions, and Retranslate
 * reads the properties back to set the texts anew.
 */
#include "translation.h"

#include "resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace {

constexpr const char* pszContext = "Tarvel";
constexpr const char* pszSourceProperty = "tarvelSourceText";
constexpr const char* pszPromptProperty = "tarvelPromptId";
constexpr const char* pszTipProperty = "tarvelPromptTip";

CString g_strLanguage = QStringLiteral("ko");

QTranslator& Translator() {
    static QTranslator translator;
    return translator;
}

// An object of any other type is passed over silently.
void ShowText(QObject* pObject, const CString& strText) {
    if (auto* pAction = qobject_cast<QAction*>(pObject))
        pAction->setText(strText);
    else if (auto* pButton = qobject_cast<QAbstractButton*>(pObject))
        pButton->setText(strText);
    else if (auto* pLabel = qobject_cast<QLabel*>(pObject))
        pLabel->setText(strText);
    else if (auto* pBox = qobject_cast<QGroupBox*>(pObject))
        pBox->setTitle(strText);
}

void Retranslate(QObject* pObject) {
    const QVariant source = pObject->property(pszSourceProperty);
    if (source.isValid())
        ShowText(pObject, CTranslation::Text(source.toString()));
    // An action may carry both properties. The prompt comes last, so with the tip flag set its
    // text replaces the one from the source.
    if (auto* pAction = qobject_cast<QAction*>(pObject);
        pAction != nullptr && pObject->property(pszPromptProperty).isValid())
        CTranslation::ShowPrompt(pAction, pObject->property(pszPromptProperty).toUInt(),
                                 pObject->property(pszTipProperty).toBool());
}

} // namespace

CString CTranslation::LocaleLanguage() {
    return QLocale().language() == QLocale::Korean ? QStringLiteral("ko") : QStringLiteral("en");
}

CString CTranslation::Language() {
    return g_strLanguage;
}

void CTranslation::SetLanguage(const CString& strLanguage) {
    g_strLanguage = strLanguage == QStringLiteral("ko") ? strLanguage : QStringLiteral("en");
    // Taken out before loading, so if the file fails to load no translator from here stays
    // installed and the source texts show.
    QCoreApplication::removeTranslator(&Translator());
    if (Translator().load(QStringLiteral(":/i18n/tarvel_%1.qm").arg(g_strLanguage)))
        QCoreApplication::installTranslator(&Translator());
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* pWidget : widgets) {
        Retranslate(pWidget);
        // Actions are not widgets, so they are reached through the widgets they were added to. One
        // in both a menu and a tool bar is set twice, with the same result.
        for (QAction* pAction : pWidget->actions())
            Retranslate(pAction);
        // Drawn texts are drawn again.
        pWidget->update();
    }
}

CString CTranslation::Text(const CString& strSource) {
    if (strSource.isEmpty())
        return strSource;
    return QCoreApplication::translate(pszContext, strSource.toUtf8().constData());
}

void CTranslation::ShowPrompt(QAction* pAction, UINT nID, bool bTip) {
    pAction->setProperty(pszPromptProperty, nID);
    pAction->setProperty(pszTipProperty, bTip);
    const CString strPrompt = AfxLoadString(nID);
    // A string "Open a file\nOpen" gives the status tip "Open a file" and, with bTip, the text
    // "Open".
    pAction->setStatusTip(AfxExtractSubString(strPrompt, 0));
    if (bTip)
        pAction->setText(AfxExtractSubString(strPrompt, 1));
}

void CTranslation::Show(QObject* pObject, const CString& strSource) {
    // The source is kept, not its translation, so the next change of language can look it up
    // again.
    pObject->setProperty(pszSourceProperty, strSource);
    ShowText(pObject, Text(strSource));
}
