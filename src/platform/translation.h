#pragma once

#include "wintypes.h"

class QAction;
class QObject;

// The interface's language, through Qt's translators: the texts in the code are the
// editor's own (English menus, Korean work modes and prompts); the English translation
// gives the Korean ones in English, the Korean one the English texts that have a Korean
// form. Windows and controls that show a text through Text remember its source, so that
// a change of language shows at once.
class CTranslation {
public:
    // "ko" for a Korean locale (QLocale's default), "en" for every other.
    static CString LocaleLanguage();
    // "en" or "ko"; anything else is taken as English. Reapplies every remembered text.
    static void SetLanguage(const CString& strLanguage);
    static CString Language();

    // strSource in the language chosen.
    static CString Text(const CString& strSource);
    // Shows strSource in the language chosen on pObject (an action, a button, a label or a
    // group box), and again after every change of language.
    static void Show(QObject* pObject, const CString& strSource);
    // The prompt of command nID (its string) on pAction: the status tip and, with bTip,
    // the text, which a toolbar shows as the tooltip; again after every change of language.
    static void ShowPrompt(QAction* pAction, UINT nID, bool bTip);
};
