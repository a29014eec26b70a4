#pragma once

#include "wintypes.h"

#include <span>

class CCmdTarget;
class CCmdUI;

// One line of a class's command map: a command handler, a handler for a range of ids, or
// an update handler that sets the state of menu items and toolbar buttons.
struct CCommandEntry {
    UINT nFirstID;
    UINT nLastID;
    void (CCmdTarget::*pfnCommand)() = nullptr;
    void (CCmdTarget::*pfnRange)(UINT) = nullptr;
    void (CCmdTarget::*pfnUpdate)(CCmdUI*) = nullptr;
};

// A class's own entries and the map of its base class, searched after them.
struct CCommandMap {
    const CCommandMap* pBaseMap;
    std::span<const CCommandEntry> entries;
};

template <class T> CCommandEntry OnCommand(UINT nID, void (T::*pfn)()) {
    return {nID, nID, static_cast<void (CCmdTarget::*)()>(pfn)};
}
template <class T> CCommandEntry OnCommandRange(UINT nFirstID, UINT nLastID, void (T::*pfn)(UINT)) {
    return {nFirstID, nLastID, nullptr, static_cast<void (CCmdTarget::*)(UINT)>(pfn)};
}
template <class T> CCommandEntry OnUpdateCommand(UINT nID, void (T::*pfn)(CCmdUI*)) {
    return {nID, nID, nullptr, nullptr, static_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn)};
}
template <class T>
CCommandEntry OnUpdateCommandRange(UINT nFirstID, UINT nLastID, void (T::*pfn)(CCmdUI*)) {
    return {nFirstID, nLastID, nullptr, nullptr, static_cast<void (CCmdTarget::*)(CCmdUI*)>(pfn)};
}

// What a command-map search is asked to do.
enum class CommandCode {
    command, // run the command's handler
    update,  // run its update handler, if it has one
    probe,   // only tell whether a command handler exists
};

// Anything that handles commands. Each class declares its own command map; the search
// walks from the most derived class to CCmdTarget. Routing through other targets (view,
// document, frame, application) is added by overriding OnCmdMsg.
class CCmdTarget {
public:
    CCmdTarget() = default;
    // Windows and documents are known by their address (views, routes, the template).
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // TRUE when a handler for nID was found on this target's route (and run, for
    // CommandCode::command and CommandCode::update).
    virtual BOOL OnCmdMsg(UINT nID, CommandCode nCode, CCmdUI* pCmdUI);

protected:
    virtual const CCommandMap* GetCommandMap() const;
};
