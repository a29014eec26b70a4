#pragma once

#include "filedialog.h"

// The save dialog for work files. Besides the work file itself, it asks before a new work
// file's map or tile table would replace a file of that name, which belongs to another
// work file whose title is the same ("level.v2" saves into level.map, level.wok's map).
class CWorkFileSaveDialog : public CFileDialog {
public:
    CWorkFileSaveDialog(const CString& strDefExt, const CString& strFileName, DWORD dwFlags,
                        const CString& strFilter);

protected:
    BOOL OnFileNameOK() override;
};
