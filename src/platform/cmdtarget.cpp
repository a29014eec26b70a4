/*
 * Finds the handler for a command id by walking the command maps from the most derived class to
 * the base, so a derived entry wins over a base one.
 */
#include "cmdtarget.h"

#include "cmdui.h"

const CCommandMap* CCmdTarget::GetCommandMap() const {
    // The null base ends the walk in OnCmdMsg.
    static const CCommandMap map{nullptr, {}};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI) {
    for (const CCommandMap* pMap = GetCommandMap(); pMap != nullptr; pMap = pMap->pBaseMap) {
        for (const CCommandEntry& entry : pMap->entries) {
            if (nID < entry.nFirstID || nID > entry.nLastID)
                continue;
            if (nCode == CommandCode::update) {
                if (entry.pfnUpdate != nullptr) {
                    (this->*entry.pfnUpdate)(pCmdUI);
                    return TRUE;
                }
                // A command entry for the same id doesn't stop the search for an update handler.
                continue;
            }
            if (entry.pfnCommand == nullptr && entry.pfnRange == nullptr)
                continue;
            if (nCode == CommandCode::command) {
                if (entry.pfnCommand != nullptr)
                    (this->*entry.pfnCommand)();
                else
                    (this->*entry.pfnRange)(nID);
            }
            return TRUE;
        }
    }
    return FALSE;
}
